// An optional value: the value followed by a presence flag. While the flag is clear the
// value is not constructed. Copying copies the flag and, when present, the value.
#pragma once

#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace oxa {

template <class T>
class optional_t {
 public:
  using value_type = T;

  optional_t() noexcept : empty_() {}
  optional_t(const T& value) : empty_() { construct(value); }  // NOLINT: implicit like std::optional
  optional_t(T&& value) : empty_() { construct(std::move(value)); }  // NOLINT
  optional_t(const optional_t& other) : empty_() {
    if (other.initialized_) construct(other.value_);
  }
  optional_t(optional_t&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : empty_() {
    if (other.initialized_) construct(std::move(other.value_));
  }
  ~optional_t() { reset(); }

  // Both engaged: value assignment. Only the target engaged: the value is destroyed.
  // Only the source engaged: the value is copy-constructed in place; when that throws
  // the target stays disengaged.
  optional_t& operator=(const optional_t& other) {
    if (this == &other) return *this;
    if (other.initialized_)
      assign(other.value_);
    else
      reset();
    return *this;
  }
  optional_t& operator=(optional_t&& other) noexcept(std::is_nothrow_move_assignable_v<T> &&
                                                      std::is_nothrow_move_constructible_v<T>) {
    if (this == &other) return *this;
    if (other.initialized_)
      assign(std::move(other.value_));
    else
      reset();
    return *this;
  }
  optional_t& operator=(const T& value) {
    assign(value);
    return *this;
  }
  optional_t& operator=(T&& value) {
    assign(std::move(value));
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    reset();
    ::new (static_cast<void*>(std::addressof(value_))) T(std::forward<Args>(args)...);
    initialized_ = true;
    return value_;
  }

  void reset() noexcept {
    if (initialized_) {
      initialized_ = false;
      value_.~T();
    }
  }

  bool has_value() const noexcept { return initialized_; }
  bool is_initialized() const noexcept { return initialized_; }
  explicit operator bool() const noexcept { return initialized_; }

  T& value() {
    if (!initialized_) throw std::logic_error("oxa::optional_t::value");
    return value_;
  }
  const T& value() const {
    if (!initialized_) throw std::logic_error("oxa::optional_t::value");
    return value_;
  }
  template <class U>
  T value_or(U&& fallback) const {
    return initialized_ ? value_ : static_cast<T>(std::forward<U>(fallback));
  }
  T& operator*() noexcept { return value_; }
  const T& operator*() const noexcept { return value_; }
  T* operator->() noexcept { return std::addressof(value_); }
  const T* operator->() const noexcept { return std::addressof(value_); }

  friend bool operator==(const optional_t& a, const optional_t& b) {
    if (a.initialized_ != b.initialized_) return false;
    return !a.initialized_ || a.value_ == b.value_;
  }

 private:
  template <class U>
  void construct(U&& value) {
    ::new (static_cast<void*>(std::addressof(value_))) T(std::forward<U>(value));
    initialized_ = true;
  }
  template <class U>
  void assign(U&& value) {
    if (initialized_)
      value_ = std::forward<U>(value);
    else
      construct(std::forward<U>(value));
  }

  union {
    char empty_;
    T value_;
  };
  bool initialized_ = false;
};

}  // namespace oxa
