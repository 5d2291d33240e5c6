// Services of a one-shot harness (fuzz targets, benchmarks): objects that live as long
// as the program and are not reference counted, a heap allocator, and a locator that
// hands out only that allocator.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"

namespace oxa_harness {

// An object of interface I that is never freed through its reference count.
template <class I>
class Static : public I {
 public:
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
    if (iid == 0 || iid == oxa::iid_of<I>) {
      *out = static_cast<I*>(this);
      return oxa::sOk;
    }
    *out = nullptr;
    return oxa::eNoInterface;
  }
};

class HeapAllocator : public Static<oxa::IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override { return std::malloc(size ? size : 1); }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size ? size : 1); }
  void Free(void* p) override { std::free(p); }
};

class AllocatorLocator : public Static<oxa::IServiceLocator> {
 public:
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t, void** out) override {
    if (iid == oxa::iid_of<oxa::IAllocator>) return allocator.QueryInterface(iid, out);
    *out = nullptr;
    return oxa::eNoInterface;
  }
  HeapAllocator allocator;
};

// The program's one locator.
inline AllocatorLocator& TheLocator() {
  static AllocatorLocator locator;
  return locator;
}

}  // namespace oxa_harness
