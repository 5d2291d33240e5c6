#include "socket_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace oxa::transport {

void SocketAddress::Clear() noexcept {
  std::memset(&m_inet, 0, sizeof m_inet);
  std::memset(&m_inet6, 0, sizeof m_inet6);
  std::memset(&m_local, 0, sizeof m_local);
  m_family = 0;
  m_length = 0;
}

const sockaddr* SocketAddress::Address() const noexcept {
  switch (m_family) {
    case AF_INET:
      return reinterpret_cast<const sockaddr*>(&m_inet);
    case AF_INET6:
      return reinterpret_cast<const sockaddr*>(&m_inet6);
    case AF_UNIX:
      return reinterpret_cast<const sockaddr*>(&m_local);
    default:
      return nullptr;
  }
}

void SocketAddress::FromIpv4(const std::uint8_t (&address)[4], std::uint16_t port) noexcept {
  Clear();
  m_inet.sin_family = AF_INET;
  m_inet.sin_port = htons(port);
  std::memcpy(&m_inet.sin_addr, address, sizeof address);
  m_family = AF_INET;
  m_length = sizeof m_inet;
}

void SocketAddress::FromIpv6(const std::uint8_t (&address)[16], std::uint16_t port) noexcept {
  Clear();
  m_inet6.sin6_family = AF_INET6;
  m_inet6.sin6_port = htons(port);
  std::memcpy(&m_inet6.sin6_addr, address, sizeof address);
  m_family = AF_INET6;
  m_length = sizeof m_inet6;
}

result_t SocketAddress::FromIp(const char* begin, const char* end, std::uint16_t port) noexcept {
  if (!begin || end < begin || static_cast<std::size_t>(end - begin) > kMaxIpTextLength) return eInvalidArgument;
  char text[kMaxIpTextLength + 1];
  const std::size_t length = static_cast<std::size_t>(end - begin);
  std::memcpy(text, begin, length);
  text[length] = '\0';
  // A NUL inside the range would make the system parse a prefix of the text.
  if (std::strlen(text) != length) return eInvalidArgument;
  const in_addr_t v4 = ::inet_addr(text);
  if (v4 != INADDR_NONE) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &v4, sizeof bytes);
    FromIpv4(bytes, port);
    return sOk;
  }
  std::uint8_t v6[16];
  if (::inet_pton(AF_INET6, text, v6) == 1) {
    FromIpv6(v6, port);
    return sOk;
  }
  return eInvalidArgument;
}

result_t SocketAddress::FromUnixPath(const char* begin, const char* end) noexcept {
  if (!begin || end < begin) return eInvalidArgument;
  const std::size_t length = static_cast<std::size_t>(end - begin);
  // An empty path or one with a NUL byte would name an abstract socket, which has no
  // file-system permissions.
  if (length == 0 || length > kMaxUnixPathLength || std::memchr(begin, '\0', length)) return eInvalidArgument;
  Clear();
  m_local.sun_family = AF_UNIX;
  std::memcpy(m_local.sun_path, begin, length);
  m_family = AF_UNIX;
  m_length = sizeof m_local;
  return sOk;
}

result_t SocketAddress::FromEndpointText(const char* begin, const char* end) noexcept {
  if (!begin || end < begin) return eInvalidArgument;
  const char* colon = nullptr;
  for (const char* p = end; p != begin;) {
    if (*--p == ':') {
      colon = p;
      break;
    }
  }
  if (colon && colon + 1 < end) {
    // The port: decimal digits only, 1 to 65535. Anything else makes the text a path.
    std::uint32_t port = 0;
    bool isPort = true;
    for (const char* p = colon + 1; p != end; ++p) {
      if (*p < '0' || *p > '9') {
        isPort = false;
        break;
      }
      port = port * 10 + static_cast<std::uint32_t>(*p - '0');
      if (port > 0xffffu) {
        isPort = false;
        break;
      }
    }
    if (isPort && port != 0) {
      const char* host = begin;
      const char* hostEnd = colon;
      if (hostEnd - host < 2) return eInvalidArgument;
      if (*host == '[') ++host;
      if (hostEnd > host && hostEnd[-1] == ']') --hostEnd;
      if (static_cast<std::size_t>(hostEnd - host) <= kMaxIpTextLength &&
          FromIp(host, hostEnd, static_cast<std::uint16_t>(port)) == sOk)
        return sOk;
    }
  }
  return FromUnixPath(begin, end);
}

result_t SocketAddress::FromSockaddr(const sockaddr* address, socklen_t length) noexcept {
  if (!address || length < static_cast<socklen_t>(sizeof(sa_family_t))) return eInvalidArgument;
  // Copies at most room bytes of the system address into storage of the given size.
  const auto take = [&](void* storage, std::size_t room, socklen_t size) {
    const int family = address->sa_family;
    Clear();
    std::memcpy(storage, address, std::min<std::size_t>(length, room));
    m_family = family;
    m_length = size;
    return sOk;
  };
  switch (address->sa_family) {
    case AF_INET6:
      return take(&m_inet6, sizeof m_inet6, sizeof m_inet6);
    case AF_INET:
      return take(&m_inet, sizeof m_inet, sizeof m_inet);
    case AF_UNIX:
      // The last byte stays 0, so the path is always terminated.
      return take(&m_local, sizeof m_local - 1, sizeof m_local);
    default:
      return eInvalidArgument;
  }
}

result_t SocketAddress::ToIpText(char (&text)[kIpTextBufferSize], std::uint16_t* port) const noexcept {
  const void* address = nullptr;
  std::uint16_t networkPort = 0;
  if (m_family == AF_INET) {
    address = &m_inet.sin_addr;
    networkPort = m_inet.sin_port;
  } else if (m_family == AF_INET6) {
    address = &m_inet6.sin6_addr;
    networkPort = m_inet6.sin6_port;
  } else {
    return eInvalidState;
  }
  if (!::inet_ntop(m_family, address, text, sizeof text)) {
    std::strcpy(text, kFormatFailedText);
    if (port) *port = 0;
    return eFail;
  }
  if (port) *port = ntohs(networkPort);
  return sOk;
}

result_t SocketAddress::ToPath(const char** path) const noexcept {
  if (m_family != AF_UNIX) return eInvalidState;
  if (path) *path = m_local.sun_path;
  return sOk;
}

}  // namespace oxa::transport
