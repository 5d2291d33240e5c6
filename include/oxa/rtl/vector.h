// The framework vector: begin, end, end of capacity and the allocator that owns the
// storage (null for the C heap), so that a vector can cross module boundaries.
//
// Growth by n elements takes max(2 x size, size + n) elements. The largest element count
// is the one whose byte size still fits in 32 bits; beyond it the operations throw
// std::length_error ("vector::append", "vector::insert", "vector::reserve", "construct").
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "oxa/rtl/allocator.h"

namespace oxa {
namespace types {

template <class T, class Alloc = oxa::Allocator<T>>
class vector_t {
 public:
  using value_type = T;
  using allocator_type = Alloc;
  using size_type = std::uint32_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  static constexpr size_type max_size() noexcept {
    return static_cast<size_type>(0xFFFFFFFFull / sizeof(T));
  }

  vector_t() noexcept = default;
  explicit vector_t(IAllocator* allocator) noexcept : alloc_(allocator) {}
  // n value-initialised elements.
  explicit vector_t(size_type n, IAllocator* allocator = nullptr) : alloc_(allocator) {
    construct_check(n);
    resize(n);
  }
  vector_t(size_type n, const T& value, IAllocator* allocator = nullptr) : alloc_(allocator) {
    construct_check(n);
    append(n, value);
  }
  template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
  vector_t(It first, It last, IAllocator* allocator = nullptr) : alloc_(allocator) {
    append(first, last);
  }
  vector_t(std::initializer_list<T> values, IAllocator* allocator = nullptr) : alloc_(allocator) {
    append(values.begin(), values.end());
  }
  // The copy takes the source's allocator.
  vector_t(const vector_t& other) : alloc_(other.alloc_) { append(other.begin(), other.end()); }
  vector_t(const vector_t& other, IAllocator* allocator) : alloc_(allocator) {
    append(other.begin(), other.end());
  }
  vector_t(vector_t&& other) noexcept : alloc_(other.alloc_) {
    begin_ = std::exchange(other.begin_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    cap_ = std::exchange(other.cap_, nullptr);
  }
  ~vector_t() { release(); }

  // The target takes the source's elements and allocator.
  vector_t& operator=(const vector_t& other) {
    if (this != &other) {
      vector_t copy(other);
      swap(copy);
    }
    return *this;
  }
  vector_t& operator=(vector_t&& other) noexcept {
    if (this != &other) {
      vector_t taken(std::move(other));
      swap(taken);
    }
    return *this;
  }

  // Replaces the contents with the elements of [first, last) (the source may lie inside
  // this vector); the allocator stays.
  template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
  void assign(It first, It last) {
    vector_t items(first, last, alloc_.get());
    swap(items);
  }

  // --- access -------------------------------------------------------------------------

  iterator begin() noexcept { return begin_; }
  iterator end() noexcept { return end_; }
  const_iterator begin() const noexcept { return begin_; }
  const_iterator end() const noexcept { return end_; }
  const_iterator cbegin() const noexcept { return begin_; }
  const_iterator cend() const noexcept { return end_; }
  T* data() noexcept { return begin_; }
  const T* data() const noexcept { return begin_; }
  size_type size() const noexcept { return static_cast<size_type>(end_ - begin_); }
  size_type capacity() const noexcept { return static_cast<size_type>(cap_ - begin_); }
  bool empty() const noexcept { return begin_ == end_; }
  IAllocator* get_allocator() const noexcept { return alloc_.get(); }

  T& operator[](size_type i) noexcept { return begin_[i]; }
  const T& operator[](size_type i) const noexcept { return begin_[i]; }
  T& at(size_type i) {
    if (i >= size()) throw std::out_of_range("oxa::vector_t::at()");
    return begin_[i];
  }
  const T& at(size_type i) const {
    if (i >= size()) throw std::out_of_range("oxa::vector_t::at()");
    return begin_[i];
  }
  T& front() noexcept { return *begin_; }
  T& back() noexcept { return *(end_ - 1); }
  const T& front() const noexcept { return *begin_; }
  const T& back() const noexcept { return *(end_ - 1); }

  // --- modifiers ----------------------------------------------------------------------

  void reserve(size_type n) {
    if (n > max_size()) throw std::length_error("vector::reserve");
    if (n > capacity()) reallocate(n);
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (end_ == cap_) {
      // The argument may refer to an element of this vector: build the new element in
      // the new storage before the old elements are moved out.
      const size_type n = size();
      const size_type new_capacity = grown_capacity(1, "vector::append");
      T* p = alloc_.allocate(new_capacity);
      try {
        ::new (static_cast<void*>(p + n)) T(std::forward<Args>(args)...);
      } catch (...) {
        alloc_.deallocate(p);
        throw;
      }
      move_into(p);
      adopt(p, n + 1, new_capacity);
      return begin_[n];
    }
    ::new (static_cast<void*>(end_)) T(std::forward<Args>(args)...);
    return *end_++;
  }
  void pop_back() noexcept {
    --end_;
    std::destroy_at(end_);
  }

  // Appends n copies of value.
  void append(size_type n, const T& value) {
    if (n == 0) return;
    if (static_cast<size_type>(cap_ - end_) < n) {
      const T copy(value);  // value may be an element of this vector
      append_realloc(n, "vector::append");
      append_fill(n, copy);
    } else {
      append_fill(n, value);
    }
  }
  // Appends the elements of [first, last).
  template <class It>
  void append(It first, It last) {
    if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>) {
      const auto count = std::distance(first, last);
      if (count <= 0) return;
      if (static_cast<std::uint64_t>(count) > max_size()) throw std::length_error("vector::append");
      const size_type n = static_cast<size_type>(count);
      if (static_cast<size_type>(cap_ - end_) < n) {
        // The source may lie inside this vector; copy it before reallocating.
        if (overlaps(first, last)) {
          vector_t copy(first, last, alloc_.get());
          append(copy.begin(), copy.end());
          return;
        }
        append_realloc(n, "vector::append");
      }
      T* p = end_;
      try {
        for (; first != last; ++first, ++p) ::new (static_cast<void*>(p)) T(*first);
      } catch (...) {
        std::destroy(end_, p);
        throw;
      }
      end_ = p;
    } else {
      for (; first != last; ++first) emplace_back(*first);
    }
  }

  iterator insert(const_iterator position, const T& value) { return insert(position, 1, value); }
  iterator insert(const_iterator position, size_type n, const T& value) {
    const size_type index = static_cast<size_type>(position - begin_);
    if (n == 0) return begin_ + index;
    if (n > max_size() - size()) throw std::length_error("vector::insert");
    vector_t tail(alloc_.get());
    const T copy(value);
    tail.reserve(size() - index);
    for (T* p = begin_ + index; p != end_; ++p) tail.emplace_back(std::move(*p));
    shrink_to(index);
    if (static_cast<size_type>(cap_ - end_) < n + tail.size()) append_realloc(n + tail.size(), "vector::insert");
    append_fill(n, copy);
    for (T& t : tail) emplace_back(std::move(t));
    return begin_ + index;
  }
  template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
  iterator insert(const_iterator position, It first, It last) {
    const size_type index = static_cast<size_type>(position - begin_);
    vector_t items(first, last, alloc_.get());
    if (items.empty()) return begin_ + index;
    if (items.size() > max_size() - size()) throw std::length_error("vector::insert");
    vector_t tail(alloc_.get());
    tail.reserve(size() - index);
    for (T* p = begin_ + index; p != end_; ++p) tail.emplace_back(std::move(*p));
    shrink_to(index);
    if (static_cast<size_type>(cap_ - end_) < items.size() + tail.size())
      append_realloc(items.size() + tail.size(), "vector::insert");
    for (T& t : items) emplace_back(std::move(t));
    for (T& t : tail) emplace_back(std::move(t));
    return begin_ + index;
  }

  // Removes [first, last); later elements move down, the freed tail is destroyed.
  iterator erase(const_iterator first, const_iterator last) {
    T* f = begin_ + (first - begin_);
    T* l = begin_ + (last - begin_);
    if (f == l) return f;
    T* new_end = std::move(l, end_, f);
    std::destroy(new_end, end_);
    end_ = new_end;
    return f;
  }
  iterator erase(const_iterator position) { return erase(position, position + 1); }

  void clear() noexcept { shrink_to(0); }

  // Shrinks by destroying the tail or grows with value-initialised elements (zero for
  // numbers and pointers, empty for strings).
  void resize(size_type n) {
    if (n <= size()) {
      shrink_to(n);
      return;
    }
    const size_type extra = n - size();
    if (static_cast<size_type>(cap_ - end_) < extra) append_realloc(extra, "vector::append");
    T* p = end_;
    try {
      for (; p != begin_ + n; ++p) ::new (static_cast<void*>(p)) T();
    } catch (...) {
      std::destroy(end_, p);
      throw;
    }
    end_ = p;
  }
  void resize(size_type n, const T& value) {
    if (n <= size())
      shrink_to(n);
    else
      append(n - size(), value);
  }

  // Exchanges the three pointers and the allocators.
  void swap(vector_t& other) noexcept {
    std::swap(begin_, other.begin_);
    std::swap(end_, other.end_);
    std::swap(cap_, other.cap_);
    alloc_.swap(other.alloc_);
  }

  friend bool operator==(const vector_t& a, const vector_t& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static void construct_check(size_type n) {
    if (n > max_size()) throw std::length_error("construct");
  }

  // max(2 x size, size + n), refused beyond the largest count.
  size_type grown_capacity(size_type n, const char* what) const {
    const std::uint64_t needed = static_cast<std::uint64_t>(size()) + n;
    if (needed > max_size()) throw std::length_error(what);
    const std::uint64_t doubled = std::min<std::uint64_t>(2ull * size(), max_size());
    return static_cast<size_type>(std::max(doubled, needed));
  }

  // Grows the storage so that n more elements fit.
  void append_realloc(size_type n, const char* what) { reallocate(grown_capacity(n, what)); }

  void reallocate(size_type new_capacity) {
    const size_type n = size();
    T* p = alloc_.allocate(new_capacity);
    move_into(p);
    adopt(p, n, new_capacity);
  }

  // Moves the elements into p (copies when moving may throw and copying is possible).
  void move_into(T* p) {
    T* out = p;
    try {
      for (T* it = begin_; it != end_; ++it, ++out)
        ::new (static_cast<void*>(out)) T(std::move_if_noexcept(*it));
    } catch (...) {
      std::destroy(p, out);
      alloc_.deallocate(p);
      throw;
    }
  }

  void adopt(T* p, size_type n, size_type new_capacity) noexcept {
    std::destroy(begin_, end_);
    alloc_.deallocate(begin_);
    begin_ = p;
    end_ = p + n;
    cap_ = p + new_capacity;
  }

  void append_fill(size_type n, const T& value) {
    T* p = end_;
    try {
      for (size_type i = 0; i < n; ++i, ++p) ::new (static_cast<void*>(p)) T(value);
    } catch (...) {
      std::destroy(end_, p);
      throw;
    }
    end_ = p;
  }

  void shrink_to(size_type n) noexcept {
    std::destroy(begin_ + n, end_);
    end_ = begin_ + n;
  }

  template <class It>
  bool overlaps(It first, It last) const noexcept {
    if constexpr (std::is_pointer_v<It>) {
      const T* f = &*first;
      return begin_ && !std::less<const T*>()(f, begin_) && std::less<const T*>()(f, end_);
    } else {
      (void)first;
      (void)last;
      return false;
    }
  }

  void release() noexcept {
    std::destroy(begin_, end_);
    alloc_.deallocate(begin_);
    begin_ = end_ = cap_ = nullptr;
  }

  T* begin_ = nullptr;
  T* end_ = nullptr;
  T* cap_ = nullptr;
  Alloc alloc_;
};

template <class T, class A>
void swap(vector_t<T, A>& a, vector_t<T, A>& b) noexcept {
  a.swap(b);
}

}  // namespace types
}  // namespace oxa
