// The framework's network address types: IPv4 and IPv6 addresses, an address of either
// family, and the three matching endpoints. Plain values, serializable through their
// descriptors (oxa/serialization/ip_address_descriptors.h).
#pragma once

#include <cstdint>
#include <cstring>

namespace oxa {

// An IPv4 address; the text A.B.C.D is A*2^24 + B*2^16 + C*2^8 + D.
struct ipv4_t {
  static constexpr std::uint32_t kSerId = 0x58e5a230u;
  std::uint32_t address = 0;
  friend bool operator==(const ipv4_t&, const ipv4_t&) = default;
};

// An IPv6 address as a 128-bit number: the first group of the text is the most
// significant 16 bits of high.
struct ipv6_t {
  static constexpr std::uint32_t kSerId = 0x5b61765eu;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const ipv6_t&, const ipv6_t&) = default;
};

// Families of ip_t and ip_endpoint_t.
inline constexpr std::uint32_t kIpFamilyNone = 0;
inline constexpr std::uint32_t kIpFamilyV4 = 4;
inline constexpr std::uint32_t kIpFamilyV6 = 6;

// An address of either family: 16 address bytes (an ipv6_t, or an ipv4_t in the first
// four with the rest zero), then the family.
struct ip_t {
  static constexpr std::uint32_t kSerId = 0xb1550054u;
  alignas(8) std::uint8_t address[16] = {};
  std::uint32_t family = kIpFamilyNone;

  ipv4_t v4() const noexcept {
    ipv4_t a;
    std::memcpy(&a, address, sizeof a);
    return a;
  }
  ipv6_t v6() const noexcept {
    ipv6_t a;
    std::memcpy(&a, address, sizeof a);
    return a;
  }
  void set(const ipv4_t& a) noexcept {
    std::memset(address, 0, sizeof address);
    std::memcpy(address, &a, sizeof a);
    family = kIpFamilyV4;
  }
  void set(const ipv6_t& a) noexcept {
    std::memcpy(address, &a, sizeof a);
    family = kIpFamilyV6;
  }
};

struct ipv4_endpoint_t {
  static constexpr std::uint32_t kSerId = 0xfadbe59cu;
  ipv4_t address;
  std::uint16_t port = 0;
  friend bool operator==(const ipv4_endpoint_t&, const ipv4_endpoint_t&) = default;
};

struct ipv6_endpoint_t {
  static constexpr std::uint32_t kSerId = 0x16e07b03u;
  ipv6_t address;
  std::uint32_t scopeId = 0;
  std::uint16_t port = 0;
  friend bool operator==(const ipv6_endpoint_t&, const ipv6_endpoint_t&) = default;
};

// An endpoint of either family: an ipv4_endpoint_t or an ipv6_endpoint_t in the same
// place, then the family.
struct ip_endpoint_t {
  static constexpr std::uint32_t kSerId = 0x0202d02fu;
  alignas(8) std::uint8_t endpoint[sizeof(ipv6_endpoint_t)] = {};
  std::uint32_t family = kIpFamilyNone;

  ipv4_endpoint_t v4() const noexcept {
    ipv4_endpoint_t e;
    std::memcpy(&e, endpoint, sizeof e);
    return e;
  }
  ipv6_endpoint_t v6() const noexcept {
    ipv6_endpoint_t e;
    std::memcpy(&e, endpoint, sizeof e);
    return e;
  }
  void set(const ipv4_endpoint_t& e) noexcept {
    std::memset(endpoint, 0, sizeof endpoint);
    std::memcpy(endpoint, &e, sizeof e);
    family = kIpFamilyV4;
  }
  void set(const ipv6_endpoint_t& e) noexcept {
    std::memcpy(endpoint, &e, sizeof e);
    family = kIpFamilyV6;
  }
};

}  // namespace oxa
