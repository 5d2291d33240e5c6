// Test doubles for the locator and registry tests: an object that answers several
// interfaces, a locator that answers one interface, proxy/stub factories and module
// registries; the parent locator is the shared one.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/ipsfactory.h"
#include "oxa/ipsfactory_registry2.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"
#include "support/counted.h"
#include "support/service_locator.h"

namespace oxa::test {

// An object that answers any interface id listed in ids.
class MultiService : public Counted<IObject> {
 public:
  explicit MultiService(std::vector<iid_t> answered = {}) : ids(std::move(answered)) {}
  result_t QueryInterface(iid_t iid, void** out) override {
    for (iid_t id : ids)
      if (id == iid) {
        *out = static_cast<IObject*>(this);
        AddRef();
        return sOk;
      }
    *out = nullptr;
    return eNoInterface;
  }
  std::vector<iid_t> ids;
};

// A locator that answers GetInterface with a fixed result: the service for iid, or code.
class ScriptedLocator : public Counted<IServiceLocator> {
 public:
  result_t GetInterface(iid_t asked, clsid_t, void** out) override {
    ++calls;
    if (asked != iid) {
      *out = nullptr;
      return eNoInterface;
    }
    if (code < 0) {
      *out = nullptr;
      return code;
    }
    return service->QueryInterface(asked, out);
  }

  iid_t iid = 0;
  IObject* service = nullptr;
  result_t code = sOk;
  std::atomic<int> calls{0};
};

class FakePSFactory : public Counted<IPSFactory> {
 public:
  result_t CreateProxyObject(iid_t, IORPCConnection*, std::uint32_t, std::uint32_t, void** out) override {
    *out = nullptr;
    return eNotImplemented;
  }
  result_t CreateStubObject(iid_t, IObject*, IObjectStub2** out) override {
    *out = nullptr;
    return eNotImplemented;
  }
};

// A module registry over a fixed set of factories.
class FakeModuleRegistry : public Counted<IPSFactoryRegistry2> {
 public:
  result_t RegisterFactory(iid_t, IPSFactory*) override { return eNotImplemented; }
  result_t UnregisterFactory(iid_t) override { return eNotImplemented; }
  result_t GetFactory(iid_t iid, IPSFactory** out) override {
    for (auto& [id, factory] : factories)
      if (id == iid) {
        factory->AddRef();
        *out = factory;
        return sOk;
      }
    return eNotFound;
  }
  result_t GetFactoryIds(types::vector_t<std::uint32_t>& ids) override {
    if (failList) return eFail;
    ids.clear();
    for (auto& [id, factory] : factories) ids.push_back(id);
    return sOk;
  }

  std::vector<std::pair<iid_t, IPSFactory*>> factories;
  bool failList = false;
};

// A parent locator that serves an allocator (failing on request) and a tracer.
using ParentLocator = ServiceLocator;

}  // namespace oxa::test
