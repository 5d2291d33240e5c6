// Test doubles for the locator and registry tests: objects whose references are counted
// and observable, a locator that answers one interface, proxy/stub factories and module
// registries, a tracer that keeps its lines, and an allocator that can fail on demand.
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

namespace oxa::test {

// Answers 0 and I; its reference count is visible and never frees the object.
template <class I>
class Counted : public I {
 public:
  virtual ~Counted() = default;
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == 0 || iid == iid_of<I>) {
      *out = static_cast<I*>(this);
      AddRef();
      return sOk;
    }
    *out = nullptr;
    return eNoInterface;
  }

  std::atomic<int> refs{0};
};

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

class FakePSFactory : public Counted<IPSFactory> {};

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
  result_t GetRegisteredInterfaces(types::vector_t<std::uint32_t>& ids) override {
    if (failList) return eFail;
    ids.clear();
    for (auto& [id, factory] : factories) ids.push_back(id);
    return sOk;
  }

  std::vector<std::pair<iid_t, IPSFactory*>> factories;
  bool failList = false;
};

// Accepts every level and keeps the lines it is given.
class RecordingTracer : public Counted<ITracer> {
 public:
  result_t CreateMessage(TraceLevel level, char** buffer, std::uint32_t size) override {
    char* grown = static_cast<char*>(std::realloc(*buffer, size));
    if (!grown) return eOutOfMemory;
    *buffer = grown;
    std::lock_guard<std::mutex> guard(mutex);
    levels.push_back(level);
    return sOk;
  }
  result_t WriteMessage(char* buffer, std::int32_t length) override {
    std::lock_guard<std::mutex> guard(mutex);
    lines.emplace_back(buffer, length < 0 ? std::char_traits<char>::length(buffer)
                                          : static_cast<std::size_t>(length));
    std::free(buffer);
    return sOk;
  }

  std::mutex mutex;
  std::vector<ITracer::TraceLevel> levels;
  std::vector<std::string> lines;
};

// Counts its live blocks; after failAfter successful allocations (when not negative)
// every further allocation fails.
class FaultyAllocator : public Counted<IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override {
    if (failAfter >= 0 && allocations.load() >= failAfter) return nullptr;
    void* p = std::malloc(size);
    if (p) {
      ++allocations;
      ++live;
    }
    return p;
  }
  void* Reallocate(void* p, std::uint32_t size) override {
    if (!p) return Allocate(size);
    if (size == 0) {
      Free(p);
      return nullptr;
    }
    if (failAfter >= 0 && allocations.load() >= failAfter) return nullptr;
    ++allocations;
    return std::realloc(p, size);
  }
  void Free(void* p) override {
    if (!p) return;
    --live;
    std::free(p);
  }

  std::atomic<int> allocations{0};
  std::atomic<int> live{0};
  int failAfter = -1;
};

// A parent locator that serves an allocator and a tracer.
class ParentLocator : public Counted<IServiceLocator> {
 public:
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    if (iid == iid_of<IAllocator>) return allocator.QueryInterface(iid, out);
    if (iid == iid_of<ITracer>) return tracer.QueryInterface(iid, out);
    ++otherCalls;
    *out = nullptr;
    return eNoInterface;
  }

  FaultyAllocator allocator;
  RecordingTracer tracer;
  std::atomic<int> otherCalls{0};
};

}  // namespace oxa::test
