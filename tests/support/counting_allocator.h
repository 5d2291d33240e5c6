// An allocator for tests that counts its live blocks and what it handed out, and fails on
// request: every allocation, every reallocation, or everything after a number of successes.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "oxa/iallocator.h"
#include "support/counted.h"

namespace oxa::test {

class CountingAllocator : public Counted<IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override {
    if (failAllocate.load() || LimitReached()) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p) {
      ++allocations;
      ++live;
    }
    return p;
  }
  // A null block is allocated and a size of 0 frees the block, so that live stays exact.
  void* Reallocate(void* p, std::uint32_t size) override {
    if (!p) return Allocate(size);
    if (size == 0) {
      Free(p);
      return nullptr;
    }
    if (failReallocate.load() || LimitReached()) return nullptr;
    void* grown = std::realloc(p, size);
    if (grown) ++allocations;
    return grown;
  }
  void Free(void* p) override {
    if (!p) return;
    ++frees;
    --live;
    std::free(p);
  }

  // Successful allocations and reallocations.
  std::atomic<int> allocations{0};
  std::atomic<int> frees{0};
  // Blocks handed out and not yet freed.
  std::atomic<int> live{0};
  std::atomic<bool> failAllocate{false};
  std::atomic<bool> failReallocate{false};
  // When not negative: after this many successful (re)allocations every further one fails.
  std::atomic<int> failAfter{-1};

 private:
  bool LimitReached() const {
    const int limit = failAfter.load();
    return limit >= 0 && allocations.load() >= limit;
  }
};

}  // namespace oxa::test
