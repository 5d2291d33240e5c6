// The stub registry of one remoting connection.
//
// Exported objects: an object handed to the peer is wrapped in a stub made by the
// proxy/stub factory of its interface id and named by a handle of the registry's sequence
// generator; the peer's release requests count the stub's references down. Imported
// objects: the first arrival of a peer's handle makes a proxy, later arrivals hand out the
// same proxy and count one more of the peer's references; the proxy's final release gives
// them all back in one release request.
//
// Locks: the stub lock guards the stub table, the handle index and the closed state, the
// proxy lock the proxy table; no operation holds both, and stubs are released, factories
// asked and release requests sent with the stub lock dropped. CreateProxy keeps the
// (recursive) proxy lock while the factory makes the proxy.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>

#include "oxa/ipsfactory_registry.h"
#include "oxa/remoting/call_messages.h"
#include "oxa/remoting/isequence_generator.h"
#include "oxa/remoting/istub_registry2.h"
#include "oxa/remoting/istub_registry2_factory.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa::remoting {

inline constexpr clsid_t kClsidStubRegistryFactory = 0xfcf2d866u;

class StubRegistry : public IStubRegistry2, public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IStubRegistry2>;

  // Takes the allocator, the tracer and the locator (a missing one throws
  // GetInterfaceException). Open, with empty tables, until Init and Shutdown.
  explicit StubRegistry(IServiceLocator* locator);
  ~StubRegistry();
  StubRegistry(const StubRegistry&) = delete;
  StubRegistry& operator=(const StubRegistry&) = delete;

  result_t RegisterStub(iid_t iid, IObject* object, std::uint64_t* handle) override;
  result_t GetStub(std::uint64_t handle, IObjectStub2** out) override;
  result_t ReleaseStub(std::uint64_t handle, std::uint32_t count) override;
  result_t CreateProxy(std::uint64_t handle, IORPCConnection* connection, iid_t iid, void** out) override;
  result_t RemoveProxy(std::uint64_t handle, IORPCConnection* connection) override;

  // Keeps generator and fetches the locator's proxy/stub factory registry; the lookup's
  // result (traced at level 300 when it fails). 0x80000046 for a null generator.
  result_t Init(ISequenceGenerator* generator) noexcept;

  // Drops every exported stub (each told OnShutdown, then released, in key order) and,
  // when code is a failure code, closes the registry with it: every later operation but
  // RemoveProxy answers code. The imported proxies stay.
  void Shutdown(result_t code) noexcept;

 private:
  struct StubEntry {
    IObjectStub2* stub = nullptr;  // one reference
    std::uint64_t handle = 0;
    std::int32_t count = 0;  // references of the peer
  };
  struct ProxyEntry {
    IObject* proxy = nullptr;  // not owned
    std::int32_t remoteCount = 0;
    std::int32_t lifeCount = 0;
  };
  using StubKey = std::pair<IObject*, iid_t>;
  using StubTable = std::map<StubKey, StubEntry>;

  // The factory of iid from the factory registry.
  result_t GetFactory(iid_t iid, IPSFactory** out) noexcept;

  objptr_t<IPSFactoryRegistry> m_factories;
  objptr_t<ISequenceGenerator> m_generator;
  sync::RecursiveMutex m_proxyLock;
  sync::RecursiveMutex m_stubLock;
  StubTable m_stubs;
  std::map<std::uint64_t, StubTable::iterator> m_handles;
  std::map<std::uint64_t, ProxyEntry> m_proxies;
  // Written under the stub lock, read under either lock.
  std::atomic<result_t> m_closeCode{eInvalidState};
  std::atomic<bool> m_closed{false};
};

// A new registry over locator with generator (null: a generator of its own whose first
// handle is 1); *out receives it with one reference. A failed construction is traced
// through the locator's tracer and returned.
result_t CreateStubRegistry(IServiceLocator* locator, ISequenceGenerator* generator, StubRegistry** out) noexcept;

// Class 0xfcf2d866: makes registries with generators of their own.
class StubRegistryFactory : public IStubRegistry2Factory, public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IStubRegistry2Factory>;
  using creation_policy = LocatorObjectFactory;

  explicit StubRegistryFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  result_t CreateStubRegistry(IStubRegistry2** out) override;
};

}  // namespace oxa::remoting
