// The factory of ORPC servers, found as a service, with the facet that sets the limits of
// the servers it creates.
#pragma once

#include "oxa/remoting/iorpc_server.h"
#include "oxa/remoting/orpc_server_factory_settings.h"
#include "oxa/rtl/iobject.h"
#include "oxa/transport/described_ref.h"

namespace oxa::remoting {

class IThreadBasedORPCServerFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0xefb988d9u);
  // endpoint is a described UdsServerEndpoint or TcpServerEndpoint (server_endpoints.h);
  // any other type id gives 0x80000046. The server listens but accepts only from Run or
  // Start on; one reference in *out.
  virtual result_t CreateBlockingServer(const transport::DescribedRef& endpoint, IBlockingORPCServer** out) = 0;
  virtual result_t CreateNonBlockingServer(const transport::DescribedRef& endpoint, INonBlockingORPCServer** out) = 0;

 protected:
  ~IThreadBasedORPCServerFactory() = default;
};

class IThreadBasedORPCServerFactoryConstructor : public IObject {
 public:
  OXA_INTERFACE_ID(0xc4b24b2eu);
  // Copies the three settings; null keeps the defaults (8, 10000, false). 0.
  virtual result_t Construct(const ThreadBasedORPCServerFactorySettings* settings) = 0;

 protected:
  ~IThreadBasedORPCServerFactoryConstructor() = default;
};

}  // namespace oxa::remoting
