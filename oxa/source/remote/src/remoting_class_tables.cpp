#include "oxa/remoting/remoting_class_tables.h"

#include <iterator>

#include "connection.h"
#include "connection_factory.h"
#include "oxa/remoting/remoting_descriptors.h"
#include "orpc_server.h"
#include "oxa/rtl/object.h"
#include "remote_metainfo_descriptors.h"
#include "remoting_transport.h"
#include "standalone_ps_factory_registry.h"
#include "stub_registry.h"

namespace {

template <class T>
constexpr oxa::SerObjDescriptorCell* CellOf() noexcept {
  return &oxa::ser_descriptor_traits<T>::cell;
}

// Registration order is fixed; the first failure ends it.
constexpr oxa::SerObjDescriptorCell* kRemoting[] = {
    CellOf<oxa::transport::TransportProviderSettings>(), CellOf<oxa::remoting::ThreadBasedORPCServerFactorySettings>(),
    CellOf<oxa::remoting::TransportConnectionInfo>(),    CellOf<oxa::remoting::TcpTransportConnectionInfo>(),
    CellOf<oxa::remoting::UdsTransportConnectionInfo>(),
};

}  // namespace

oxa::types::range_t<oxa::SerObjDescriptorCell* const*> OxaRemoteMetaInfoDescriptors::Descriptors() noexcept {
  return {kRemoting, kRemoting + std::size(kRemoting)};
}

namespace oxa::remoting {

namespace {

// A fresh heap class factory of ObjectT, queried for IObjectFactory.
template <class T, class ObjectT>
result_t MakeFactory(IServiceLocator* locator, IObjectFactory** out) noexcept {
  return CreateClassFactory<T, ObjectT>(locator, iid_of<IObjectFactory>, reinterpret_cast<void**>(out));
}

result_t NotServed(IObjectFactory** out) noexcept {
  if (out) *out = nullptr;
  return eNotImplemented;
}

}  // namespace

result_t GetObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) noexcept {
  if (!out) return eInvalidArgument;
  switch (clsid) {
    case kClsidConnectionFactory:
      return MakeFactory<ConnectionFactory, ConnectionFactoryObject>(locator, out);
    case kClsidServerFactory:
      return MakeFactory<ServerFactory, ServerFactoryObject>(locator, out);
    case kClsidConnection:
      return CreateConnectionClassFactory(locator, iid_of<IObjectFactory>, reinterpret_cast<void**>(out));
    case kClsidStubRegistryFactory:
      return MakeFactory<StubRegistryFactory, Object<StubRegistryFactory, LocatorObjectFactory>>(locator, out);
    case kClsidPSFactoryRegistry:
      return MakeFactory<PSFactoryRegistry, Object<PSFactoryRegistry, LocatorObjectFactory>>(locator, out);
    case transport::kClsidRemotingTransportMultiThreaded:
      return MakeFactory<transport::RemotingTransport_MultiThreaded, transport::RemotingTransportMultiThreadedObject>(
          locator, out);
    case transport::kClsidRemotingTransportSingleThreaded:
      return MakeFactory<transport::RemotingTransport_SingleThreaded,
                         transport::RemotingTransportSingleThreadedObject>(locator, out);
    case transport::kClsidRemotingTransportBlocking:
      return MakeFactory<transport::RemotingTransport_Blocking, transport::RemotingTransportBlockingObject>(locator,
                                                                                                           out);
    default:
      return NotServed(out);
  }
}

result_t GetMetaInfoObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) noexcept {
  if (!out) return eInvalidArgument;
  if (clsid != kClsidOxaRemoteMetaInfoDescriptors) return NotServed(out);
  return MakeFactory<OxaRemoteMetaInfoDescriptors, Object<OxaRemoteMetaInfoDescriptors, LocatorObjectFactory>>(
      locator, out);
}

}  // namespace oxa::remoting
