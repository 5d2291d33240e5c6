// Endpoint texts: whatever the input, parsing stays inside it and gives an IP address with
// a port from 1 to 65535 or a Unix-domain path equal to the whole text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "socket_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using oxa::transport::SocketAddress;
  const char* begin = reinterpret_cast<const char*>(data);
  SocketAddress address;
  if (address.FromEndpointText(begin, begin + size) != oxa::sOk) {
    if (address.Family() != 0) __builtin_trap();
    return 0;
  }
  if (address.Family() == AF_UNIX) {
    const char* path = nullptr;
    if (address.ToPath(&path) != oxa::sOk) __builtin_trap();
    if (std::strlen(path) != size || std::memcmp(path, begin, size) != 0) __builtin_trap();
    return 0;
  }
  char text[SocketAddress::kIpTextBufferSize];
  std::uint16_t port = 0;
  if (address.ToIpText(text, &port) != oxa::sOk || port == 0) __builtin_trap();
  // The text formats back to an address that parses to the same one.
  SocketAddress again;
  if (again.FromIp(text, text + std::strlen(text), port) != oxa::sOk) __builtin_trap();
  if (again.Family() != address.Family() || again.Length() != address.Length() ||
      std::memcmp(again.Address(), address.Address(), address.Length()) != 0)
    __builtin_trap();
  return 0;
}
