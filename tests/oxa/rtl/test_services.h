// Small fakes of the framework services for the runtime tests: a locator that hands out
// registered services, a counting allocator and a tracer that records its lines.
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/result_codes.h"

namespace oxa_test {

// Counting base without module accounting: the fakes are stack objects of the test.
template <class I>
class StackObject : public I {
 public:
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
    if (iid == 0 || iid == oxa::iid_of<I>) {
      *out = static_cast<I*>(this);
      AddRef();
      return oxa::sOk;
    }
    *out = nullptr;
    return oxa::eNoInterface;
  }
  std::atomic<std::uint32_t> refs{1};
};

class FakeAllocator : public StackObject<oxa::IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override {
    if (failAllocations) return nullptr;
    ++allocations;
    return std::malloc(size);
  }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override {
    if (p) ++frees;
    std::free(p);
  }
  std::atomic<int> allocations{0};
  std::atomic<int> frees{0};
  bool failAllocations = false;
};

class FakeTracer : public StackObject<oxa::ITracer> {
 public:
  oxa::result_t CreateMessage(TraceLevel level, char** buffer, std::uint32_t size) override {
    if (*buffer == nullptr) {
      if (level > maxLevel) return oxa::eNotMatched;
      *buffer = static_cast<char*>(std::malloc(size));
      std::lock_guard<std::mutex> lock(mutex);
      levels.push_back(level);
      return oxa::sOk;
    }
    ++resizes;
    if (failResize) {
      std::free(*buffer);
      *buffer = nullptr;
      return oxa::eOutOfMemory;
    }
    *buffer = static_cast<char*>(std::realloc(*buffer, size));
    return oxa::sOk;
  }
  oxa::result_t WriteMessage(char* buffer, std::int32_t length) override {
    std::lock_guard<std::mutex> lock(mutex);
    lines.emplace_back(buffer, static_cast<std::size_t>(length));
    std::free(buffer);
    return oxa::sOk;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }

  TraceLevel maxLevel = 1000;
  bool failResize = false;
  int resizes = 0;
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<TraceLevel> levels;
};

// Hands out the registered services by interface id; any other id gives missingCode.
class FakeLocator : public StackObject<oxa::IServiceLocator> {
 public:
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t, void** out) override {
    auto it = services.find(iid);
    if (it == services.end()) {
      *out = nullptr;
      return missingCode;
    }
    return it->second->QueryInterface(iid, out);
  }
  void Add(oxa::iid_t iid, oxa::IObject* service) { services[iid] = service; }

  std::map<oxa::iid_t, oxa::IObject*> services;
  oxa::result_t missingCode = oxa::eNoInterface;
};

}  // namespace oxa_test
