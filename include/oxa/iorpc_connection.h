// A remoting connection as its users see it: the peer's service locator, synchronous call
// requests to the peer's exported objects, and references of those objects given back.
#pragma once

#include <cstdint>

#include "oxa/iservice_locator.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/variant.h"

namespace oxa {

// The transport connection under a remoting connection.
class ISyncConnection;

class IORPCConnection : public IObject {
 public:
  OXA_INTERFACE_ID(0xcb53cc21u);

  // Attaches the transport and starts it; the first failure is returned.
  virtual result_t Initialize(ISyncConnection* transport) = 0;
  // The peer's service locator as a proxy (one reference in *out).
  virtual result_t GetRemoteServiceLocator(IServiceLocator** out) = 0;
  // One synchronous call request of methodId to the object that handle names in the
  // peer's stub registry; the reply payload is written into reply. 0x80020223 once the
  // connection is closed.
  virtual result_t SendReceive(std::uint64_t handle, std::uint16_t methodId, std::uint32_t argumentsLength,
                               const void* arguments, types::byte_vector_t& reply) = 0;
  // Gives count references of the peer's object handle back (one release request).
  virtual result_t ReleaseRemoteObject(std::uint64_t handle, std::uint32_t count) = 0;
  virtual result_t Close() = 0;

 protected:
  ~IORPCConnection() = default;
};

}  // namespace oxa
