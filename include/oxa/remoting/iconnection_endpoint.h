// The receiving side of a pipe: told of every chunk of bytes and, once, of the close.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

// Reasons of OnClose given by the pipes.
// The socket failed, hung up or reached the end of the stream.
inline constexpr std::uint32_t kCloseSocketFailed = 1;
// The endpoint or the secure session refused the received data.
inline constexpr std::uint32_t kCloseDataRefused = 2;

class IConnectionEndpoint : public IObject {
 public:
  OXA_INTERFACE_ID(0xb7e52c4fu);
  // Bytes received, in order; a negative result makes the pipe close.
  virtual result_t OnData(const std::uint8_t* begin, const std::uint8_t* end) = 0;
  // The pipe closed; no data follows.
  virtual result_t OnClose(std::uint32_t reason) = 0;

 protected:
  ~IConnectionEndpoint() = default;
};

}  // namespace oxa::remoting
