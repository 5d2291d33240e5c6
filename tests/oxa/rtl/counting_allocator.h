// A test allocator that counts allocations, frees and references, remembers the sizes
// asked for, and can be told to refuse allocations.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "oxa/iallocator.h"

namespace oxa_test {

class CountingAllocator final : public oxa::IAllocator {
 public:
  ~CountingAllocator() = default;

  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  oxa::result_t QueryInterface(oxa::iid_t iid, void** out) override {
    if (iid == 0 || iid == kIid) {
      *out = static_cast<oxa::IAllocator*>(this);
      AddRef();
      return oxa::sOk;
    }
    *out = nullptr;
    return oxa::eNoInterface;
  }
  void* Allocate(std::uint32_t size) override {
    if (refuse) return nullptr;
    void* p = std::malloc(size ? size : 1);
    ++allocations;
    sizes.push_back(size);
    live.insert(p);
    return p;
  }
  void* Reallocate(void*, std::uint32_t) override { return nullptr; }
  void Free(void* p) override {
    if (!p) return;
    ++frees;
    // Freeing a block this allocator did not hand out is a fault of the caller.
    if (live.erase(p) == 0) ++foreign_frees;
    std::free(p);
  }

  std::size_t outstanding() const { return live.size(); }

  std::uint32_t refs = 0;
  int allocations = 0;
  int frees = 0;
  int foreign_frees = 0;
  bool refuse = false;
  std::vector<std::uint32_t> sizes;
  std::set<void*> live;
};

}  // namespace oxa_test
