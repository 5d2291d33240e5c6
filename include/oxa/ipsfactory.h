// Maker of the proxy and the stub of one remotable interface. The registries only store
// and hand out these objects; the stub registry of a connection asks them for proxies of
// the peer's objects and for stubs of the objects it exports.
#pragma once

#include <cstdint>

#include "oxa/iobject_stub2.h"
#include "oxa/iorpc_connection.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IPSFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x9c6d308au);

  // A proxy of interface iid for the peer's object handle (given as its two 32-bit
  // halves, low first) on connection; *out receives the interface pointer with one
  // reference. 0x80000001 for an iid that is not the factory's.
  virtual result_t CreateProxyObject(iid_t iid, IORPCConnection* connection, std::uint32_t handleLow,
                                     std::uint32_t handleHigh, void** out) = 0;
  // A stub that serves object as interface iid; *out receives it with one reference.
  virtual result_t CreateStubObject(iid_t iid, IObject* object, IObjectStub2** out) = 0;

 protected:
  ~IPSFactory() = default;
};

}  // namespace oxa
