// Argument tables and stub call objects of the remote calls of the proxy settings
// provider and the mailer.
#include <cstddef>

#include "ostrin/ostrin_descriptors.h"
#include "ostrin/ostrin_remoting.h"

namespace ostrin::remoting {

namespace {

using oxa::SerFieldDescriptor;
using oxa::SerVectorHelperImpl;
namespace sertype = oxa::sertype;

constexpr std::uint32_t kPointerSize = static_cast<std::uint32_t>(sizeof(void*));

// A position that carries nothing in this direction.
constexpr SerFieldDescriptor Nothing(std::size_t offset) noexcept {
  return {sertype::kNone, "", 0, static_cast<std::uint32_t>(offset), kPointerSize, nullptr, nullptr, nullptr, 0};
}
constexpr SerFieldDescriptor Entry(std::uint32_t type, std::uint32_t flags, std::size_t offset,
                                   const void* typeInfo = nullptr) noexcept {
  return {type, "", flags, static_cast<std::uint32_t>(offset), kPointerSize, nullptr, nullptr, typeInfo, 0};
}
// A described structure by pointer: the proxy and the stub mark it differently.
constexpr SerFieldDescriptor Struct(std::uint32_t serId, Side side, std::size_t offset) noexcept {
  return Entry(serId, side == Side::kProxy ? kArgStructProxy : kArgStructStub, offset);
}

using ProxyList = oxa::types::vector_t<ps::ProxySettings>;
using RecipientList = oxa::types::vector_t<network_services::mailer::Recipient>;
using AttachmentList = oxa::types::vector_t<network_services::mailer::Attachment>;

// --- GetProxySettings: request endpoint, value, list; reply result, list ----------------

template <Side S>
constexpr SerFieldDescriptor kGetProxySettingsRequest[] = {
    Nothing(offsetof(GetProxySettingsArgs, result)),
    Struct(ps::Endpoint::kSerId, S, offsetof(GetProxySettingsArgs, endpoint)),
    Entry(sertype::kInt32, kArgByPointer, offsetof(GetProxySettingsArgs, flags)),
    Entry(ps::ProxySettings::kSerId, kArgStructVector, offsetof(GetProxySettingsArgs, proxies),
          &SerVectorHelperImpl<ProxyList>::instance),
    oxa::kSerFieldEnd};

constexpr SerFieldDescriptor kGetProxySettingsReply[] = {
    Entry(sertype::kInt32, kArgByPointer, offsetof(GetProxySettingsArgs, result)),
    Nothing(offsetof(GetProxySettingsArgs, endpoint)),
    Nothing(offsetof(GetProxySettingsArgs, flags)),
    Entry(ps::ProxySettings::kSerId, kArgStructVector, offsetof(GetProxySettingsArgs, proxies),
          &SerVectorHelperImpl<ProxyList>::instance),
    oxa::kSerFieldEnd};

// --- GetProxyAuthentication: the proxy both ways, the result back ----------------------

template <Side S>
constexpr SerFieldDescriptor kGetProxyAuthenticationRequest[] = {
    Nothing(offsetof(GetProxyAuthenticationArgs, result)),
    Struct(ps::ProxySettings::kSerId, S, offsetof(GetProxyAuthenticationArgs, proxy)),
    oxa::kSerFieldEnd};

template <Side S>
constexpr SerFieldDescriptor kGetProxyAuthenticationReply[] = {
    Entry(sertype::kInt32, kArgByPointer, offsetof(GetProxyAuthenticationArgs, result)),
    Struct(ps::ProxySettings::kSerId, S, offsetof(GetProxyAuthenticationArgs, proxy)),
    oxa::kSerFieldEnd};

// --- SendMail: four inputs, only the result back ----------------------------------------

constexpr SerFieldDescriptor kSendMailRequest[] = {
    Nothing(offsetof(SendMailArgs, result)),
    Entry(network_services::mailer::Recipient::kSerId, kArgStructVector, offsetof(SendMailArgs, recipients),
          &SerVectorHelperImpl<RecipientList>::instance),
    Entry(sertype::kString16, kArgByPointer, offsetof(SendMailArgs, subject)),
    Entry(sertype::kString16, kArgByPointer, offsetof(SendMailArgs, body)),
    Entry(network_services::mailer::Attachment::kSerId, kArgStructVector, offsetof(SendMailArgs, attachments),
          &SerVectorHelperImpl<AttachmentList>::instance),
    oxa::kSerFieldEnd};

constexpr SerFieldDescriptor kSendMailReply[] = {
    Entry(sertype::kInt32, kArgByPointer, offsetof(SendMailArgs, result)),
    Nothing(offsetof(SendMailArgs, recipients)),
    Nothing(offsetof(SendMailArgs, subject)),
    Nothing(offsetof(SendMailArgs, body)),
    Nothing(offsetof(SendMailArgs, attachments)),
    oxa::kSerFieldEnd};

ArgumentTables ForSide(Side side, const SerFieldDescriptor* request, const SerFieldDescriptor* reply) noexcept {
  return side == Side::kProxy ? ArgumentTables{request, reply} : ArgumentTables{reply, request};
}

}  // namespace

ArgumentTables GetProxySettingsTables(Side side) noexcept {
  return side == Side::kProxy ? ForSide(side, kGetProxySettingsRequest<Side::kProxy>, kGetProxySettingsReply)
                              : ForSide(side, kGetProxySettingsRequest<Side::kStub>, kGetProxySettingsReply);
}

ArgumentTables GetProxyAuthenticationTables(Side side) noexcept {
  return side == Side::kProxy
             ? ForSide(side, kGetProxyAuthenticationRequest<Side::kProxy>, kGetProxyAuthenticationReply<Side::kProxy>)
             : ForSide(side, kGetProxyAuthenticationRequest<Side::kStub>, kGetProxyAuthenticationReply<Side::kStub>);
}

ArgumentTables SendMailTables(Side side) noexcept { return ForSide(side, kSendMailRequest, kSendMailReply); }

oxa::result_t GetProxySettingsCall::Invoke(ps::IProxySettingsProvider* served) {
  if (!served) return oxa::eInvalidArgument;
  result = served->GetProxySettings(endpoint, flags, proxies);
  return oxa::sOk;
}

oxa::result_t GetProxyAuthenticationCall::Invoke(ps::IProxySettingsProvider* served) {
  if (!served) return oxa::eInvalidArgument;
  result = served->GetProxyAuthentication(proxy);
  return oxa::sOk;
}

oxa::result_t SendMailCall::Invoke(network_services::mailer::IMailer* served) {
  if (!served) return oxa::eInvalidArgument;
  result = served->SendMail(recipients, subject, body, attachments);
  return oxa::sOk;
}

}  // namespace ostrin::remoting
