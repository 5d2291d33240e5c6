// The base contract of every framework object: reference counting and queries for
// interfaces by 32-bit id.
//
// An interface is an abstract class without data and without a virtual destructor.
// Its first three virtual operations are AddRef, Release and QueryInterface, in that
// order; its own operations follow in declaration order. Each interface names its id
// with OXA_INTERFACE_ID so that templates can find it through oxa::iid_of<I>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "oxa/rtl/result_codes.h"

#define OXA_INTERFACE_ID(id) static constexpr std::uint32_t kIid = (id)

namespace oxa {

using iid_t = std::uint32_t;
using clsid_t = std::uint32_t;

class IObject {
 public:
  OXA_INTERFACE_ID(0x00000000u);
  // Increments the count and returns the new count.
  virtual std::uint32_t AddRef() = 0;
  // Decrements the count and returns the new count; the call that reaches 0 destroys the object.
  virtual std::uint32_t Release() = 0;
  // For an id the object answers: stores the facet in *out with one added reference and
  // returns 0. Otherwise stores null (objects of the Object family) and returns 0x80000001.
  virtual result_t QueryInterface(iid_t iid, void** out) = 0;

 protected:
  ~IObject() = default;
};

template <class I>
inline constexpr iid_t iid_of = I::kIid;

// Smart pointer to an interface: copying adds a reference, destruction releases.
// receive() hands out the address of the held pointer for an out argument; the callee's
// reference is adopted as it is (no second AddRef).
template <class I>
class objptr_t {
 public:
  objptr_t() noexcept = default;
  objptr_t(std::nullptr_t) noexcept {}
  // Takes a new reference to p.
  explicit objptr_t(I* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  objptr_t(const objptr_t& other) noexcept : objptr_t(other.p_) {}
  objptr_t(objptr_t&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~objptr_t() { reset(); }

  // Adopts a reference that the caller already owns.
  static objptr_t adopt(I* p) noexcept {
    objptr_t r;
    r.p_ = p;
    return r;
  }

  objptr_t& operator=(const objptr_t& other) noexcept {
    // The new pointer gains its reference before the old one is released.
    if (other.p_) other.p_->AddRef();
    I* old = std::exchange(p_, other.p_);
    if (old) old->Release();
    return *this;
  }
  objptr_t& operator=(objptr_t&& other) noexcept {
    if (this != &other) {
      I* old = std::exchange(p_, std::exchange(other.p_, nullptr));
      if (old) old->Release();
    }
    return *this;
  }
  objptr_t& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }

  I* get() const noexcept { return p_; }
  I* operator->() const noexcept { return p_; }
  I& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Gives up ownership of the reference without releasing it.
  I* detach() noexcept { return std::exchange(p_, nullptr); }
  void reset() noexcept {
    if (I* old = std::exchange(p_, nullptr)) old->Release();
  }
  // Releases the held pointer and returns its address for an out argument.
  void** receive() noexcept {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  I** receive_typed() noexcept {
    reset();
    return &p_;
  }

  friend bool operator==(const objptr_t& a, const objptr_t& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const objptr_t& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  I* p_ = nullptr;
};

}  // namespace oxa
