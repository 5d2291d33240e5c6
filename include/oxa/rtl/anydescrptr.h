// A described pointer: an object of any described type with its descriptor and the
// allocator that made it. The holder owns the object and one reference to the allocator.
#pragma once

#include <cstdlib>
#include <new>
#include <utility>

#include "oxa/iallocator.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace oxa {

class anydescrptr_holder_t {
 public:
  anydescrptr_holder_t() noexcept = default;
  // Adopts an object made through allocator (one reference added to the allocator).
  anydescrptr_holder_t(void* object, const SerObjDescriptor* descriptor, IAllocator* allocator) noexcept
      : object_(object), descriptor_(descriptor), allocator_(allocator) {
    if (allocator_) allocator_->AddRef();
  }
  // Starts empty and assigns a copy of the source, made with allocator or else the
  // source's.
  anydescrptr_holder_t(const anydescrptr_holder_t& source, IAllocator* allocator = nullptr) {
    assign(source, allocator);
  }
  anydescrptr_holder_t(anydescrptr_holder_t&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)),
        descriptor_(other.descriptor_),
        allocator_(std::exchange(other.allocator_, nullptr)) {}
  anydescrptr_holder_t& operator=(const anydescrptr_holder_t& source) {
    if (this != &source) assign(source, nullptr);
    return *this;
  }
  anydescrptr_holder_t& operator=(anydescrptr_holder_t&& other) noexcept {
    if (this != &other) {
      anydescrptr_holder_t taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  // The destructor cannot report a failure of the destroy hook: it ends the process.
  ~anydescrptr_holder_t() { destroy(); }

  void* object() const noexcept { return object_; }
  const SerObjDescriptor* descriptor() const noexcept { return descriptor_; }
  IAllocator* allocator() const noexcept { return allocator_; }
  bool empty() const noexcept { return object_ == nullptr; }

  // An empty source destroys the held object (descriptor and allocator stay). Otherwise
  // the source object is copied through its descriptor's Create, then the old object is
  // destroyed and object, descriptor and allocator are replaced.
  void assign(const anydescrptr_holder_t& source, IAllocator* allocator) {
    if (!source.object_) {
      destroy_object();
      return;
    }
    IAllocator* target_allocator = allocator ? allocator : source.allocator_;
    void* copy = nullptr;
    if (source.descriptor_ && source.descriptor_->helper)
      copy = source.descriptor_->helper->Create(source.object_, target_allocator);
    if (!copy) throw std::bad_alloc();
    if (target_allocator) target_allocator->AddRef();
    destroy_object();
    if (allocator_) allocator_->Release();
    object_ = copy;
    descriptor_ = source.descriptor_;
    allocator_ = target_allocator;
  }

  // Destroys and frees the object, then releases the allocator.
  void destroy() noexcept {
    destroy_object();
    if (IAllocator* a = std::exchange(allocator_, nullptr)) a->Release();
  }

  // Gives up the object without destroying it.
  void* release_object() noexcept { return std::exchange(object_, nullptr); }

  void swap(anydescrptr_holder_t& other) noexcept {
    std::swap(object_, other.object_);
    std::swap(descriptor_, other.descriptor_);
    std::swap(allocator_, other.allocator_);
  }

 private:
  void destroy_object() noexcept {
    if (!object_ || !allocator_) return;
    try {
      if (descriptor_ && descriptor_->helper) descriptor_->helper->Destroy(object_);
    } catch (...) {
      std::abort();
    }
    allocator_->Free(object_);
    object_ = nullptr;
  }

  void* object_ = nullptr;
  const SerObjDescriptor* descriptor_ = nullptr;
  IAllocator* allocator_ = nullptr;
};

using anydescrptr_t = anydescrptr_holder_t;

}  // namespace oxa
