// One IPv4, IPv6 or Unix-domain socket address, built from text or from a system address
// and turned back into text. Ports are taken and given in host order.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>

#include "oxa/rtl/result_codes.h"

namespace oxa::transport {

class SocketAddress {
 public:
  // The longest address text FromIp takes (the longest IPv6 text with an IPv4 tail).
  static constexpr std::size_t kMaxIpTextLength = 46;
  // The longest Unix-domain path.
  static constexpr std::size_t kMaxUnixPathLength = 103;
  // Room for ToIpText's text with its terminating NUL.
  static constexpr std::size_t kIpTextBufferSize = 64;
  // What ToIpText gives when the system cannot format the address.
  static constexpr const char* kFormatFailedText = "[inet_ntop failed]";

  // Empty: family 0, no storage in use, length 0.
  SocketAddress() noexcept { Clear(); }

  // IPv4 (dotted text) or IPv6 text of at most 46 characters; 0x80000046 otherwise. The
  // all-ones IPv4 address is refused: it is the system parser's failure value.
  result_t FromIp(const char* begin, const char* end, std::uint16_t port) noexcept;
  // "host:port" with an IPv4 or IPv6 ([...] allowed) host and a port from 1 to 65535 gives
  // that address; any other text is taken whole as a Unix-domain path. A host shorter than
  // 2 characters gives 0x80000046. Host names are not resolved.
  result_t FromEndpointText(const char* begin, const char* end) noexcept;
  // A Unix-domain path of 1 to 103 bytes without NUL bytes; 0x80000046 otherwise.
  result_t FromUnixPath(const char* begin, const char* end) noexcept;
  // A copy of a system address of the three families (at most length bytes are read);
  // 0x80000046 for any other family.
  result_t FromSockaddr(const sockaddr* address, socklen_t length) noexcept;
  void FromIpv4(const std::uint8_t (&address)[4], std::uint16_t port) noexcept;
  void FromIpv6(const std::uint8_t (&address)[16], std::uint16_t port) noexcept;

  // The address text (IPv6 without brackets) and the port; 0x8000006a when the address is
  // not IPv4 or IPv6; 0x8000004b and kFormatFailedText with port 0 when it cannot be
  // formatted.
  result_t ToIpText(char (&text)[kIpTextBufferSize], std::uint16_t* port) const noexcept;
  // The Unix-domain path (NUL-terminated, inside this object); 0x8000006a when the address
  // is not Unix-domain.
  result_t ToPath(const char** path) const noexcept;

  void Clear() noexcept;

  // 0, AF_INET, AF_INET6 or AF_UNIX.
  int Family() const noexcept { return m_family; }
  // The storage in use (null when empty) and the length handed to the system.
  const sockaddr* Address() const noexcept;
  socklen_t Length() const noexcept { return m_length; }

 private:
  sockaddr_in m_inet;
  sockaddr_in6 m_inet6;
  sockaddr_un m_local;
  int m_family;
  socklen_t m_length;
};

}  // namespace oxa::transport
