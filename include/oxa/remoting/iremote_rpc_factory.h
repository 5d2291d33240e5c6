// Builds a remoting connection on a stream that the caller opened itself.
#pragma once

#include <cstdint>

#include "oxa/iorpc_connection.h"
#include "oxa/remoting/itransport_out_pipe.h"
#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

class IRemoteRpcFactory : public IObject {
 public:
  // No object is ever asked for this id; it only has to be one that no other interface
  // uses.
  OXA_INTERFACE_ID(0x3f6d0c95u);
  // A started connection on pipe whose peer's requests run on maxProcessorThreads threads
  // (directly below 2), with no call time-out and no call flow; one reference in *out.
  virtual result_t CreateConnection(ITransportOutPipe* pipe, std::uint32_t maxProcessorThreads,
                                    IORPCConnection** out) = 0;

 protected:
  ~IRemoteRpcFactory() = default;
};

}  // namespace oxa::remoting
