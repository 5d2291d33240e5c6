// Text and binary forms of the network address types.
//
// Text: IPv4 "A.B.C.D" (endpoints add ":port" when the port is not 0); IPv6 in the
// compressed form (the first run of two or more zero groups becomes "::", an embedded
// IPv4 tail for compatible, mapped and ISATAP addresses, "%scope" and "[...]:port" for
// endpoints). Parsing accepts decimal, octal ("0" prefix) and hexadecimal ("0x") IPv4
// components and the RFC 4291 IPv6 forms; text ends at its end or at a NUL character.
//
// Binary (integers little-endian): ipv4_t 4 bytes; ipv6_t 16 (low half first);
// ipv4_endpoint_t address and port (6); ipv6_endpoint_t address, port, scope id (22);
// ip_t and ip_endpoint_t a family byte, then nothing, the IPv4 form or the IPv6 form.
//
// Results: 0x8000004b text that does not parse; 0x8000005c binary input too short;
// 0x80000042 unknown family.
#pragma once

#include <cstdint>

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"
#include "oxa/util/ip_address.h"

namespace oxa::ip {

// Room for the longest text: "[" + 39 address characters + "%" and ten digits + "]:" and
// five digits, and the terminating NUL.
inline constexpr std::uint32_t kMaxTextLength = 64;

// Text forms; out receives kMaxTextLength bytes at most (NUL-terminated); the length is
// returned. Unknown families give the empty text.
std::uint32_t FormatIpv4(std::uint32_t address, std::uint16_t port, char* out) noexcept;
std::uint32_t FormatIpv6(const ipv6_t& address, std::uint32_t scopeId, std::uint16_t port, char* out) noexcept;

std::uint32_t Format(const ipv4_t& value, char* out) noexcept;
std::uint32_t Format(const ipv6_t& value, char* out) noexcept;
std::uint32_t Format(const ip_t& value, char* out) noexcept;
std::uint32_t Format(const ipv4_endpoint_t& value, char* out) noexcept;
std::uint32_t Format(const ipv6_endpoint_t& value, char* out) noexcept;
std::uint32_t Format(const ip_endpoint_t& value, char* out) noexcept;

// Parses [text, end) (end null: up to the NUL). hasPort may be null.
result_t ParseIpv4(const char* text, const char* end, std::uint32_t* address, std::uint16_t* port) noexcept;
result_t ParseIpv6(const char* text, const char* end, ipv6_t* address, std::uint32_t* scopeId,
                   std::uint16_t* port) noexcept;

result_t Parse(const char* text, const char* end, ipv4_t* value) noexcept;
result_t Parse(const char* text, const char* end, ipv6_t* value) noexcept;
result_t Parse(const char* text, const char* end, ip_t* value) noexcept;
result_t Parse(const char* text, const char* end, ipv4_endpoint_t* value) noexcept;
result_t Parse(const char* text, const char* end, ipv6_endpoint_t* value) noexcept;
result_t Parse(const char* text, const char* end, ip_endpoint_t* value) noexcept;

// Binary forms: the vector is resized to exactly the form's length.
result_t WriteBinary(const ipv4_t& value, types::vector_t<std::uint8_t>* bytes);
result_t WriteBinary(const ipv6_t& value, types::vector_t<std::uint8_t>* bytes);
result_t WriteBinary(const ip_t& value, types::vector_t<std::uint8_t>* bytes);
result_t WriteBinary(const ipv4_endpoint_t& value, types::vector_t<std::uint8_t>* bytes);
result_t WriteBinary(const ipv6_endpoint_t& value, types::vector_t<std::uint8_t>* bytes);
result_t WriteBinary(const ip_endpoint_t& value, types::vector_t<std::uint8_t>* bytes);

// Reads from *cursor (not beyond end) and advances it past the bytes of the form.
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ipv4_t* value) noexcept;
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ipv6_t* value) noexcept;
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ip_t* value) noexcept;
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ipv4_endpoint_t* value) noexcept;
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ipv6_endpoint_t* value) noexcept;
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ip_endpoint_t* value) noexcept;

}  // namespace oxa::ip
