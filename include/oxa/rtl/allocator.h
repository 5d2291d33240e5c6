// Raw allocation through an optional IAllocator, and the container-side allocator handle.
//
// Memory that crosses module boundaries must be freed by the allocator that allocated
// it, so every framework container keeps a counted reference to its IAllocator; a null
// allocator means the C heap (malloc/free).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "oxa/iallocator.h"

namespace oxa {
namespace detail {

// Allocate through the allocator, or malloc when it is null; never returns null.
inline void* allocate_raw(IAllocator* allocator, std::size_t size) {
  void* p = nullptr;
  if (allocator) {
    // The allocator interface takes a 32-bit size.
    if (size > 0xFFFFFFFFu) throw std::bad_alloc();
    p = allocator->Allocate(static_cast<std::uint32_t>(size));
  } else {
    p = std::malloc(size == 0 ? 1 : size);
  }
  if (!p) throw std::bad_alloc();
  return p;
}

// Free through the allocator, or free() when it is null.
inline void deallocate_raw(IAllocator* allocator, void* p) noexcept {
  if (!p) return;
  if (allocator)
    allocator->Free(p);
  else
    std::free(p);
}

}  // namespace detail

// The allocator handle a container holds: one counted reference to an IAllocator or
// null for the C heap. Copying adds a reference, swapping exchanges them.
template <class T>
class Allocator {
 public:
  using value_type = T;

  Allocator() noexcept = default;
  explicit Allocator(IAllocator* allocator) noexcept : a_(allocator) {
    if (a_) a_->AddRef();
  }
  template <class U>
  Allocator(const Allocator<U>& other) noexcept : Allocator(other.get()) {}
  Allocator(const Allocator& other) noexcept : Allocator(other.a_) {}
  Allocator(Allocator&& other) noexcept : a_(std::exchange(other.a_, nullptr)) {}
  ~Allocator() {
    if (a_) a_->Release();
  }
  Allocator& operator=(const Allocator& other) noexcept {
    Allocator(other).swap(*this);
    return *this;
  }
  Allocator& operator=(Allocator&& other) noexcept {
    Allocator(std::move(other)).swap(*this);
    return *this;
  }

  IAllocator* get() const noexcept { return a_; }
  void swap(Allocator& other) noexcept { std::swap(a_, other.a_); }

  // Storage for n elements (not constructed).
  T* allocate(std::size_t n) {
    return static_cast<T*>(detail::allocate_raw(a_, n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t = 0) noexcept { detail::deallocate_raw(a_, p); }

  friend bool operator==(const Allocator& a, const Allocator& b) noexcept { return a.a_ == b.a_; }

 private:
  IAllocator* a_ = nullptr;
};

}  // namespace oxa
