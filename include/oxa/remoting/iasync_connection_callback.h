// The face of an asynchronous call result that the transport calls when the call ends.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

class IAsyncConnectionCallback : public IObject {
 public:
  OXA_INTERFACE_ID(0x86fe846du);
  // The call with callNumber ended with code and the reply bytes [begin, end). 0 when
  // this is the call's first report; 0x8000006a when it had already completed.
  virtual result_t OnReply(std::uint64_t callNumber, result_t code, const std::uint8_t* begin,
                           const std::uint8_t* end) = 0;

 protected:
  ~IAsyncConnectionCallback() = default;
};

}  // namespace oxa::remoting
