#include "socket_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace oxa::transport {
namespace {

result_t ParseText(const std::string& text, SocketAddress* address) {
  return address->FromEndpointText(text.data(), text.data() + text.size());
}

std::string IpText(const SocketAddress& address, std::uint16_t* port) {
  char text[SocketAddress::kIpTextBufferSize];
  if (address.ToIpText(text, port) != sOk) return "<error>";
  return text;
}

std::string Path(const SocketAddress& address) {
  const char* path = nullptr;
  if (address.ToPath(&path) != sOk) return "<error>";
  return path;
}

TEST(SocketAddress, EndpointTextTable) {
  struct Case {
    std::string text;
    result_t result;
    int family;
    std::string address;  // IP text or path
    std::uint16_t port;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", sOk, AF_INET, "127.0.0.1", 8080},
      {"[::1]:8080", sOk, AF_INET6, "::1", 8080},
      {"::1:80", sOk, AF_INET6, "::1", 80},
      {"fe80::1:65535", sOk, AF_INET6, "fe80::1", 65535},
      {"1.2.3.4:1", sOk, AF_INET, "1.2.3.4", 1},
      // The system's IPv4 parser also takes the short forms.
      {"10.1:22", sOk, AF_INET, "10.0.0.1", 22},
      // Not a host and port: the whole text is a Unix-domain path.
      {"/tmp/a.sock", sOk, AF_UNIX, "/tmp/a.sock", 0},
      {"name:abc", sOk, AF_UNIX, "name:abc", 0},
      {"localhost:80", sOk, AF_UNIX, "localhost:80", 0},
      {"host:0", sOk, AF_UNIX, "host:0", 0},
      {"trailing:", sOk, AF_UNIX, "trailing:", 0},
      {"1.2.3.4:8a", sOk, AF_UNIX, "1.2.3.4:8a", 0},
      {"1.2.3.4:-1", sOk, AF_UNIX, "1.2.3.4:-1", 0},
      // A port beyond 65535 is no port.
      {"1.2.3.4:65536", sOk, AF_UNIX, "1.2.3.4:65536", 0},
      {"1.2.3.4:65537", sOk, AF_UNIX, "1.2.3.4:65537", 0},
      {"1.2.3.4:99999999999999999999", sOk, AF_UNIX, "1.2.3.4:99999999999999999999", 0},
      {"255.255.255.255:80", sOk, AF_UNIX, "255.255.255.255:80", 0},
      // Hosts shorter than two characters.
      {"a:80", eInvalidArgument, 0, "", 0},
      {"::1", eInvalidArgument, 0, "", 0},
      {":80", eInvalidArgument, 0, "", 0},
      // Nothing usable as a path either.
      {"", eInvalidArgument, 0, "", 0},
      {std::string(104, 'p'), eInvalidArgument, 0, "", 0},
      {std::string("a\0b", 3), eInvalidArgument, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SocketAddress address;
    ASSERT_EQ(ParseText(c.text, &address), c.result);
    if (c.result != sOk) {
      EXPECT_EQ(address.Family(), 0);
      continue;
    }
    ASSERT_EQ(address.Family(), c.family);
    if (c.family == AF_UNIX) {
      EXPECT_EQ(Path(address), c.address);
      EXPECT_EQ(address.Length(), sizeof(sockaddr_un));
    } else {
      std::uint16_t port = 0;
      EXPECT_EQ(IpText(address, &port), c.address);
      EXPECT_EQ(port, c.port);
      EXPECT_EQ(address.Length(), c.family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
    }
  }
}

TEST(SocketAddress, IpTextLimitsAndNetworkOrder) {
  SocketAddress address;
  const std::string all = "255.255.255.255";
  EXPECT_EQ(address.FromIp(all.data(), all.data() + all.size(), 1), eInvalidArgument);
  const std::string name = "example.org";
  EXPECT_EQ(address.FromIp(name.data(), name.data() + name.size(), 1), eInvalidArgument);

  // The longest IPv6 text is taken.
  const std::string longest = "ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255";
  ASSERT_EQ(longest.size(), 45u);
  EXPECT_EQ(address.FromIp(longest.data(), longest.data() + longest.size(), 1), sOk);
  EXPECT_EQ(address.Family(), AF_INET6);

  const std::string v4 = "192.168.1.2";
  ASSERT_EQ(address.FromIp(v4.data(), v4.data() + v4.size(), 0x1234), sOk);
  const auto* in = reinterpret_cast<const sockaddr_in*>(address.Address());
  EXPECT_EQ(in->sin_port, htons(0x1234));
  EXPECT_EQ(in->sin_addr.s_addr, inet_addr("192.168.1.2"));

  // A copy refers to its own storage.
  SocketAddress copy = address;
  EXPECT_NE(copy.Address(), address.Address());
  std::uint16_t port = 0;
  EXPECT_EQ(IpText(copy, &port), "192.168.1.2");
  EXPECT_EQ(port, 0x1234);

  // Text of the wrong family.
  const char* path = nullptr;
  EXPECT_EQ(address.ToPath(&path), eInvalidState);
  address.Clear();
  EXPECT_EQ(address.Family(), 0);
  EXPECT_EQ(address.Address(), nullptr);
  EXPECT_EQ(address.Length(), 0u);
  char text[SocketAddress::kIpTextBufferSize];
  EXPECT_EQ(address.ToIpText(text, &port), eInvalidState);
}

TEST(SocketAddress, UnixPathLengths) {
  SocketAddress address;
  const std::string longest(103, 'x');
  ASSERT_EQ(address.FromUnixPath(longest.data(), longest.data() + longest.size()), sOk);
  EXPECT_EQ(Path(address), longest);
  const std::string tooLong(104, 'x');
  EXPECT_EQ(address.FromUnixPath(tooLong.data(), tooLong.data() + tooLong.size()), eInvalidArgument);
  char text[SocketAddress::kIpTextBufferSize];
  std::uint16_t port = 0;
  EXPECT_EQ(address.ToIpText(text, &port), eInvalidState);
}

TEST(SocketAddress, FromSystemAddresses) {
  SocketAddress address;
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(443);
  inet_pton(AF_INET6, "2001:db8::7", &v6.sin6_addr);
  ASSERT_EQ(address.FromSockaddr(reinterpret_cast<sockaddr*>(&v6), sizeof v6), sOk);
  std::uint16_t port = 0;
  EXPECT_EQ(IpText(address, &port), "2001:db8::7");
  EXPECT_EQ(port, 443);

  // A Unix-domain address whose path fills the whole storage stays terminated.
  sockaddr_un local;
  std::memset(&local, 'z', sizeof local);
  local.sun_family = AF_UNIX;
  ASSERT_EQ(address.FromSockaddr(reinterpret_cast<sockaddr*>(&local), sizeof local), sOk);
  EXPECT_EQ(Path(address).size(), sizeof local.sun_path - 1);

  sockaddr other{};
  other.sa_family = AF_APPLETALK;
  EXPECT_EQ(address.FromSockaddr(&other, sizeof other), eInvalidArgument);
  EXPECT_EQ(address.FromSockaddr(nullptr, 0), eInvalidArgument);

  const std::uint8_t bytes[4] = {10, 0, 0, 7};
  address.FromIpv4(bytes, 9);
  EXPECT_EQ(IpText(address, &port), "10.0.0.7");
  EXPECT_EQ(port, 9);
}

}  // namespace
}  // namespace oxa::transport
