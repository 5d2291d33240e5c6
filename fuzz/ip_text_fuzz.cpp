// Address and endpoint texts and binary forms: whatever parses formats back to a text
// that parses to the same value.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "oxa/util/ip_address_codec.h"

namespace {

bool Same(const oxa::ip_endpoint_t& a, const oxa::ip_endpoint_t& b) {
  if (a.family != b.family) return false;
  if (a.family == oxa::kIpFamilyV4) return a.v4() == b.v4();
  if (a.family == oxa::kIpFamilyV6) return a.v6() == b.v6();
  return true;
}

template <class T>
void RoundTrip(const char* begin, const char* end) {
  T value{};
  if (oxa::ip::Parse(begin, end, &value) < 0) return;
  char text[oxa::ip::kMaxTextLength];
  const std::uint32_t n = oxa::ip::Format(value, text);
  if (n >= oxa::ip::kMaxTextLength || std::strlen(text) != n) __builtin_trap();
  T again{};
  if (oxa::ip::Parse(text, nullptr, &again) < 0) __builtin_trap();
  char text2[oxa::ip::kMaxTextLength];
  oxa::ip::Format(again, text2);
  if (std::strcmp(text, text2) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const char* end = begin + size;
  RoundTrip<oxa::ipv4_t>(begin, end);
  RoundTrip<oxa::ipv6_t>(begin, end);
  RoundTrip<oxa::ip_t>(begin, end);
  RoundTrip<oxa::ipv4_endpoint_t>(begin, end);
  RoundTrip<oxa::ipv6_endpoint_t>(begin, end);
  RoundTrip<oxa::ip_endpoint_t>(begin, end);

  oxa::ip_endpoint_t endpoint;
  if (oxa::ip::Parse(begin, end, &endpoint) >= 0) {
    char text[oxa::ip::kMaxTextLength];
    oxa::ip::Format(endpoint, text);
    oxa::ip_endpoint_t back;
    if (oxa::ip::Parse(text, nullptr, &back) < 0 || !Same(endpoint, back)) __builtin_trap();
  }

  // The same bytes as binary forms.
  const std::uint8_t* cursor = data;
  oxa::ip_endpoint_t binary;
  if (oxa::ip::ReadBinary(&cursor, data + size, &binary) >= 0) {
    if (cursor < data || cursor > data + size) __builtin_trap();
    oxa::types::vector_t<std::uint8_t> bytes;
    if (oxa::ip::WriteBinary(binary, &bytes) < 0) __builtin_trap();
    if (bytes.size() != static_cast<std::uint32_t>(cursor - data) || std::memcmp(bytes.data(), data, bytes.size()) != 0)
      __builtin_trap();
  }
  cursor = data;
  oxa::ip_t address;
  oxa::ip::ReadBinary(&cursor, data + size, &address);
  return 0;
}
