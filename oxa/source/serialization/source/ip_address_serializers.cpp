#include "oxa/serialization/ip_address_serializers.h"

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/variant.h"
#include "oxa/serialization/ip_address_descriptors.h"
#include "oxa/util/ip_address_codec.h"

namespace oxa::detail::ip_address {

namespace {
constexpr const char* kValueName = "value";
}  // namespace

template <class T>
result_t codec_serializer<T>::SerializeToStorage(IServiceLocator*, const void* value, IStorage* node) {
  if (!value || !node) return eInvalidArgument;
  try {
    char text[ip::kMaxTextLength];
    const std::uint32_t n = ip::Format(*static_cast<const T*>(value), text);
    types::variant_t v(string8_t(text, n));
    return node->SetValue(kValueName, &v, nullptr);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

template <class T>
result_t codec_serializer<T>::Serialize(IServiceLocator*, const void* value, types::vector_t<std::uint8_t>* bytes) {
  if (!value || !bytes) return eInvalidArgument;
  try {
    return ip::WriteBinary(*static_cast<const T*>(value), bytes);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

template <class T>
result_t codec_serializer<T>::DeserializeFromStorage(IServiceLocator*, void* const* target, IStorage* node) {
  if (!target || !*target || !node) return eInvalidArgument;
  try {
    types::variant_t v(string8_t{});
    const result_t r = node->GetValue(kValueName, &v, nullptr);
    if (r < 0) return r;
    const string8_t* text = v.get_if<string8_t>();
    if (!text) return eFail;
    return ip::Parse(text->data(), text->data() + text->size(), static_cast<T*>(*target));
  } catch (...) {
    return ResultFromCurrentException();
  }
}

template <class T>
result_t codec_serializer<T>::Deserialize(IServiceLocator*, void* const* target, FieldSerializerRange* range) {
  if (!target || !*target || !range) return eInvalidArgument;
  return ip::ReadBinary(&range->cursor, range->end, static_cast<T*>(*target));
}

template class codec_serializer<ipv4_t>;
template class codec_serializer<ipv6_t>;
template class codec_serializer<ip_t>;
template class codec_serializer<ipv4_endpoint_t>;
template class codec_serializer<ipv6_endpoint_t>;
template class codec_serializer<ip_endpoint_t>;

constinit ipv4_address_serializer g_ipv4AddressSerializer;
constinit ipv6_address_serializer g_ipv6AddressSerializer;
constinit ip_address_serializer g_ipAddressSerializer;

}  // namespace oxa::detail::ip_address

namespace oxa::detail::ip_endpoint {
constinit ipv4_endpoint_t_serialier g_ipv4EndpointSerializer;
constinit ipv6_endpoint_t_serialier g_ipv6EndpointSerializer;
constinit ip_endpoint_t_serialier g_ipEndpointSerializer;
}  // namespace oxa::detail::ip_endpoint

OXA_SER_DEFINE(oxa::ipv4_t, "ipv4_t", OXA_SER_CUSTOM_SELF(oxa::detail::ip_address::g_ipv4AddressSerializer));
OXA_SER_DEFINE(oxa::ipv6_t, "ipv6_t", OXA_SER_CUSTOM_SELF(oxa::detail::ip_address::g_ipv6AddressSerializer));
OXA_SER_DEFINE(oxa::ip_t, "ip_t", OXA_SER_CUSTOM_SELF(oxa::detail::ip_address::g_ipAddressSerializer));
OXA_SER_DEFINE(oxa::ipv4_endpoint_t, "ipv4_endpoint_t",
               OXA_SER_CUSTOM_SELF(oxa::detail::ip_endpoint::g_ipv4EndpointSerializer));
OXA_SER_DEFINE(oxa::ipv6_endpoint_t, "ipv6_endpoint_t",
               OXA_SER_CUSTOM_SELF(oxa::detail::ip_endpoint::g_ipv6EndpointSerializer));
OXA_SER_DEFINE(oxa::ip_endpoint_t, "ip_endpoint_t",
               OXA_SER_CUSTOM_SELF(oxa::detail::ip_endpoint::g_ipEndpointSerializer));
