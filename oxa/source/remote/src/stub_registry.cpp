#include "stub_registry.h"

#include <vector>

#include "oxa/remoting/sequence_generator.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/lock_traits.h"
#include "remote_trace.h"

namespace oxa::remoting {

StubRegistry::StubRegistry(IServiceLocator* locator) : ObjectRootEx(locator) {}

StubRegistry::~StubRegistry() { Shutdown(eInvalidState); }

result_t StubRegistry::Init(ISequenceGenerator* generator) noexcept {
  if (!generator) return eInvalidArgument;
  IServiceLocator* locator = GetServiceLocator();
  const result_t r = locator ? locator->GetInterface(iid_of<IPSFactoryRegistry>, 0, m_factories.receive())
                             : eInvalidArgument;
  if (r < 0) RemoteTrace(GetTracer(), ITracer::kError, "OXA remoting: Failed to get psfactory registry.");
  m_generator = objptr_t<ISequenceGenerator>(generator);
  return r;
}

result_t StubRegistry::GetFactory(iid_t iid, IPSFactory** out) noexcept {
  if (!m_factories) return eNotInitialized;
  return m_factories->GetFactory(iid, out);
}

result_t StubRegistry::RegisterStub(iid_t iid, IObject* object, std::uint64_t* handle) {
  if (!handle || !object) return eInvalidArgument;
  const StubKey key{object, iid};
  try {
    {
      sync::ScopedLock guard(m_stubLock.native());
      if (m_closed) return m_closeCode;
      auto it = m_stubs.find(key);
      if (it != m_stubs.end()) {
        ++it->second.count;
        *handle = it->second.handle;
        return sOk;
      }
    }

    // Factory, handle and stub are made without the lock; the handle is used up even when
    // a later step fails.
    objptr_t<IPSFactory> factory;
    result_t r = GetFactory(iid, factory.receive_typed());
    if (r < 0) return r;
    if (!m_generator) return eNotInitialized;
    std::uint64_t fresh = kNoHandle;
    r = m_generator->Next(&fresh);
    if (r < 0) return r;
    objptr_t<IObjectStub2> stub;
    r = factory->CreateStubObject(iid, object, stub.receive_typed());
    if (r < 0) return r;
    if (!stub) return eUnexpected;

    sync::ScopedLock guard(m_stubLock.native());
    if (m_closed) return m_closeCode;
    auto [it, inserted] = m_stubs.try_emplace(key);
    if (!inserted) {
      // Another thread registered the same object and id meanwhile: its entry stays.
      ++it->second.count;
      *handle = it->second.handle;
      return sOk;
    }
    try {
      if (!m_handles.try_emplace(fresh, it).second) {
        m_stubs.erase(it);
        return eAlreadyDone;
      }
    } catch (...) {
      m_stubs.erase(it);
      throw;
    }
    it->second = StubEntry{stub.detach(), fresh, 1};
    *handle = fresh;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t StubRegistry::GetStub(std::uint64_t handle, IObjectStub2** out) {
  if (!out) return eInvalidArgument;
  try {
    sync::ScopedLock guard(m_stubLock.native());
    if (m_closed) return m_closeCode;
    auto found = m_handles.find(handle);
    if (found == m_handles.end()) return eNotFound;
    IObjectStub2* stub = found->second->second.stub;
    stub->AddRef();
    *out = stub;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t StubRegistry::ReleaseStub(std::uint64_t handle, std::uint32_t count) {
  objptr_t<IObjectStub2> removed;
  try {
    sync::ScopedLock guard(m_stubLock.native());
    if (m_closed) return m_closeCode;
    auto found = m_handles.find(handle);
    if (found == m_handles.end()) return eNotFound;
    StubTable::iterator entry = found->second;
    // The count comes from the peer: one that gives back more than it holds gives back
    // everything, and the stub goes.
    const std::int64_t left = std::int64_t(entry->second.count) - count;
    if (left > 0) {
      entry->second.count = static_cast<std::int32_t>(left);
      return sOk;
    }
    removed = objptr_t<IObjectStub2>::adopt(entry->second.stub);
    m_handles.erase(found);
    m_stubs.erase(entry);
  } catch (...) {
    return ResultFromCurrentException();
  }
  // The stub goes with the lock dropped: its destruction may call back into the registry.
  removed = nullptr;
  return sOk;
}

result_t StubRegistry::CreateProxy(std::uint64_t handle, IORPCConnection* connection, iid_t iid, void** out) {
  if (!out || !connection) return eInvalidArgument;
  try {
    sync::ScopedLock guard(m_proxyLock.native());
    if (m_closed) return m_closeCode;
    auto [it, inserted] = m_proxies.try_emplace(handle);
    ProxyEntry& entry = it->second;
    if (entry.proxy) {
      ++entry.remoteCount;
      // A count of exactly 1 after this reference: the proxy's final release is on its way
      // to RemoveProxy, which must leave the entry in place.
      if (entry.proxy->AddRef() == 1) ++entry.lifeCount;
      *out = entry.proxy;
      return sOk;
    }
    objptr_t<IPSFactory> factory;
    result_t r = GetFactory(iid, factory.receive_typed());
    void* proxy = nullptr;
    if (r >= 0)
      r = factory->CreateProxyObject(iid, connection, static_cast<std::uint32_t>(handle),
                                     static_cast<std::uint32_t>(handle >> 32), &proxy);
    if (r >= 0 && !proxy) r = eUnexpected;
    if (r < 0) {
      m_proxies.erase(handle);
      return r;
    }
    entry = ProxyEntry{static_cast<IObject*>(proxy), 1, 1};
    *out = proxy;
    return sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t StubRegistry::RemoveProxy(std::uint64_t handle, IORPCConnection* connection) {
  if (!connection) return eInvalidArgument;
  std::uint32_t count = 1;
  try {
    sync::ScopedLock guard(m_proxyLock.native());
    auto it = m_proxies.find(handle);
    if (it != m_proxies.end()) {
      if (--it->second.lifeCount != 0) return 1;
      count = static_cast<std::uint32_t>(it->second.remoteCount);
      m_proxies.erase(it);
    }
  } catch (...) {
    return ResultFromCurrentException();
  }
  connection->ReleaseRemoteObject(handle, count);
  return sOk;
}

void StubRegistry::Shutdown(result_t code) noexcept {
  StubTable taken;
  try {
    sync::ScopedLock guard(m_stubLock.native());
    if (code < 0) {
      m_closeCode = code;
      m_closed = true;
    }
    taken.swap(m_stubs);
    m_handles.clear();
  } catch (...) {
    // Only a failing lock gets here; the lock functions end the process on a failed unlock.
    return;
  }
  for (auto& [key, entry] : taken) {
    if (IObjectStub2* stub = std::exchange(entry.stub, nullptr)) {
      stub->OnShutdown();
      stub->Release();
    }
  }
}

result_t CreateStubRegistry(IServiceLocator* locator, ISequenceGenerator* generator, StubRegistry** out) noexcept {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  objptr_t<ISequenceGenerator> own;
  if (!generator) {
    Object<SequenceGenerator, SimpleObjectFactory>* made = nullptr;
    const result_t r = Object<SequenceGenerator, SimpleObjectFactory>::Create(locator, &made);
    if (r < 0) return r;
    own = objptr_t<ISequenceGenerator>::adopt(made);
    generator = own.get();
  }
  Object<StubRegistry, SimpleObjectFactory>* registry = nullptr;
  result_t r = Object<StubRegistry, SimpleObjectFactory>::Create(locator, &registry);
  if (r < 0) return r;
  r = registry->Init(generator);
  if (r < 0) {
    static_cast<IStubRegistry2*>(registry)->Release();
    return r;
  }
  *out = registry;
  return r;
}

result_t StubRegistryFactory::CreateStubRegistry(IStubRegistry2** out) {
  if (!out) return eInvalidArgument;
  *out = nullptr;
  StubRegistry* registry = nullptr;
  const result_t r = remoting::CreateStubRegistry(GetServiceLocator(), nullptr, &registry);
  if (r < 0) return r;
  *out = registry;
  return r;
}

}  // namespace oxa::remoting
