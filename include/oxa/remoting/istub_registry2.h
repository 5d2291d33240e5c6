// The stub registry of one remoting connection: the objects this process exports to the
// peer under 64-bit handles, and the proxies of the peer's objects that it imported.
#pragma once

#include <cstdint>

#include "oxa/iobject_stub2.h"
#include "oxa/iorpc_connection.h"
#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

class IStubRegistry2 : public IObject {
 public:
  OXA_INTERFACE_ID(0x0a02577cu);

  // Exports object as interface iid and stores its handle; the same object under the same
  // id gets the same handle again, with one more reference of the peer counted.
  virtual result_t RegisterStub(iid_t iid, IObject* object, std::uint64_t* handle) = 0;
  // The stub of handle with one reference; 0x8000004c for a handle the registry does not hold.
  virtual result_t GetStub(std::uint64_t handle, IObjectStub2** out) = 0;
  // Takes count references of the peer away from handle; the stub goes at 0.
  virtual result_t ReleaseStub(std::uint64_t handle, std::uint32_t count) = 0;
  // The proxy of interface iid for the peer's handle on connection, one reference in *out;
  // every arrival of a handle gives the same proxy while it lives.
  virtual result_t CreateProxy(std::uint64_t handle, IORPCConnection* connection, iid_t iid, void** out) = 0;
  // Called by the final release of a proxy: 0 when the proxy may go (the peer's references
  // are given back), 1 when it was handed out again meanwhile and must stay.
  virtual result_t RemoveProxy(std::uint64_t handle, IORPCConnection* connection) = 0;

 protected:
  ~IStubRegistry2() = default;
};

}  // namespace oxa::remoting
