// The framework string: narrow (bytes of the multibyte encoding, UTF-8 in practice) and
// UTF-16. It carries the allocator that owns its storage so that a string may be handed
// across module boundaries and freed by whichever module ends up holding it.
//
// Layout: data pointer, 32-bit length, 32-bit capacity, allocator, 16-byte inline buffer.
// The characters are always followed by a zero character. A capacity of 0 means the
// storage is not owned and is never freed by the string. Short strings (15 narrow
// characters, 7 UTF-16 units) live in the inline buffer; growth doubles the capacity.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "oxa/rtl/allocator.h"
#include "oxa/rtl/range.h"

namespace oxa {

template <class C>
struct char_traits : std::char_traits<C> {};

namespace types {

namespace string_detail {

// Growth limits: a length reaching these values is refused.
template <class C>
struct limits;
template <>
struct limits<char> {
  static constexpr std::uint32_t kGrowLimit = 0xFFFFFFFEu;
  // Counts a constructor refuses: the narrow form refuses a count of -1.
  static constexpr bool refuses_count(std::uint32_t n) { return n == 0xFFFFFFFFu; }
};
template <>
struct limits<char16_t> {
  static constexpr std::uint32_t kGrowLimit = 0x7FFFFFFFu;
  static constexpr bool refuses_count(std::uint32_t n) { return n >= 0x80000000u; }
};

}  // namespace string_detail

template <class C, class Traits = oxa::char_traits<C>, class Alloc = oxa::Allocator<C>>
class basic_string_t {
  static_assert(std::is_same_v<C, char> || std::is_same_v<C, char16_t>,
                "framework strings are narrow or UTF-16");

 public:
  using value_type = C;
  using traits_type = Traits;
  using allocator_type = Alloc;
  using size_type = std::uint32_t;
  using difference_type = std::ptrdiff_t;
  using reference = C&;
  using const_reference = const C&;
  using pointer = C*;
  using const_pointer = const C*;
  using iterator = C*;
  using const_iterator = const C*;

  static constexpr size_type npos = 0xFFFFFFFFu;
  static constexpr size_type kInlineBytes = 16;
  static constexpr size_type kInlineCapacity = kInlineBytes / sizeof(C) - 1;

  // Storage released by a growth step is kept here until the caller has finished copying
  // from it (the source of an append may lie inside the old storage).
  class storage_holder {
   public:
    storage_holder() = default;
    storage_holder(const storage_holder&) = delete;
    storage_holder& operator=(const storage_holder&) = delete;
    ~storage_holder() { detail::deallocate_raw(allocator_, p_); }
    void hold(IAllocator* allocator, C* p) noexcept {
      detail::deallocate_raw(allocator_, p_);
      allocator_ = allocator;
      p_ = p;
    }

   private:
    IAllocator* allocator_ = nullptr;
    C* p_ = nullptr;
  };

  // --- construction -------------------------------------------------------------------

  basic_string_t() noexcept { init_empty(); }
  explicit basic_string_t(IAllocator* allocator) noexcept : alloc_(allocator) { init_empty(); }

  basic_string_t(const C* p, size_type n, IAllocator* allocator = nullptr) : alloc_(allocator) {
    init_empty();
    check_count(n, "oxa::basic_string_t constructor");
    append_by_traits(p, n);
  }
  basic_string_t(const C* p, IAllocator* allocator = nullptr) : alloc_(allocator) {  // NOLINT
    init_empty();
    if (p) append_by_traits(p, checked_length(p));
  }
  basic_string_t(types::range_t<const C*> r, IAllocator* allocator = nullptr) : alloc_(allocator) {
    init_empty();
    const std::size_t n = r.size();
    if (n > 0xFFFFFFFFu) throw std::length_error("oxa::basic_string_t constructor");
    check_count(static_cast<size_type>(n), "oxa::basic_string_t constructor");
    append_by_traits(r.begin(), static_cast<size_type>(n));
  }
  template <class It, class = std::enable_if_t<!std::is_same_v<It, const C*>>>
  basic_string_t(types::range_t<It> r, IAllocator* allocator = nullptr) : alloc_(allocator) {
    init_empty();
    for (It it = r.begin(); it != r.end(); ++it) push_back(static_cast<C>(*it));
  }
  // count copies of ch.
  basic_string_t(size_type n, C ch, IAllocator* allocator = nullptr) : alloc_(allocator) {
    init_empty();
    check_count(n, "oxa::basic_string_t fill constructor");
    append(n, ch);
  }
  basic_string_t(std::basic_string_view<C> sv, IAllocator* allocator = nullptr)
      : alloc_(allocator) {
    init_empty();
    if (sv.size() > 0xFFFFFFFFu) throw std::length_error("oxa::basic_string_t constructor");
    check_count(static_cast<size_type>(sv.size()), "oxa::basic_string_t constructor");
    append_by_traits(sv.data(), static_cast<size_type>(sv.size()));
  }

  // A copy has the same characters and the same allocator as the source.
  basic_string_t(const basic_string_t& other) : alloc_(other.alloc_) {
    init_empty();
    append_by_traits(other.data_, other.length_);
  }
  // A copy with a chosen allocator.
  basic_string_t(const basic_string_t& other, IAllocator* allocator) : alloc_(allocator) {
    init_empty();
    append_by_traits(other.data_, other.length_);
  }
  // Takes over the source's storage (or copies an inline text); the source becomes empty
  // and keeps its allocator.
  basic_string_t(basic_string_t&& other) noexcept : alloc_(other.alloc_) {
    init_empty();
    take_storage(other);
  }

  ~basic_string_t() { release_storage(); }

  // --- assignment ---------------------------------------------------------------------

  // Same allocator: the characters are copied into the existing storage. Different
  // allocators: the target takes a copy made with the source's allocator.
  basic_string_t& operator=(const basic_string_t& other) {
    if (this == &other) return *this;
    if (alloc_.get() == other.alloc_.get()) {
      assign(other.data_, other.length_);
    } else {
      basic_string_t copy(other);
      swap(copy);
    }
    return *this;
  }
  basic_string_t& operator=(basic_string_t&& other) noexcept {
    if (this != &other) {
      basic_string_t taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  basic_string_t& operator=(const C* p) { return assign(p); }
  basic_string_t& operator=(std::basic_string_view<C> sv) {
    return assign(sv.data(), checked_size(sv.size()));
  }

  // Replaces the text with n characters at p (p may lie inside this string).
  basic_string_t& assign(const C* p, size_type n) {
    if (n > length_) {
      storage_holder holder;
      reserve_extra(&holder, n - length_);
      traits_type::move(data_, p, n);
    } else {
      traits_type::move(data_, p, n);
    }
    length_ = n;
    data_[length_] = C();
    return *this;
  }
  basic_string_t& assign(const C* p) { return p ? assign(p, checked_length(p)) : (clear(), *this); }
  basic_string_t& assign(const basic_string_t& other) { return *this = other; }

  // --- access -------------------------------------------------------------------------

  const C* c_str() const noexcept { return data_; }
  const C* data() const noexcept { return data_; }
  C* data() noexcept { return data_; }
  size_type size() const noexcept { return length_; }
  size_type length() const noexcept { return length_; }
  size_type capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return length_ == 0; }
  static constexpr size_type max_size() noexcept { return string_detail::limits<C>::kGrowLimit - 1; }
  IAllocator* get_allocator() const noexcept { return alloc_.get(); }
  // True while the text lives in the inline buffer.
  bool is_inline() const noexcept { return data_ == inline_chars(); }

  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + length_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + length_; }
  const_iterator cbegin() const noexcept { return data_; }
  const_iterator cend() const noexcept { return data_ + length_; }

  C& operator[](size_type i) noexcept { return data_[i]; }
  const C& operator[](size_type i) const noexcept { return data_[i]; }
  C& at(size_type i) {
    if (i >= length_) throw std::out_of_range("oxa::basic_string_t::at");
    return data_[i];
  }
  const C& at(size_type i) const {
    if (i >= length_) throw std::out_of_range("oxa::basic_string_t::at");
    return data_[i];
  }
  C& front() noexcept { return data_[0]; }
  C& back() noexcept { return data_[length_ - 1]; }
  const C& front() const noexcept { return data_[0]; }
  const C& back() const noexcept { return data_[length_ - 1]; }

  operator std::basic_string_view<C>() const noexcept {  // NOLINT
    return std::basic_string_view<C>(data_, length_);
  }
  std::basic_string_view<C> view() const noexcept { return {data_, length_}; }

  // --- growth primitives --------------------------------------------------------------

  // Makes room for extra more characters. When storage is replaced the old one is freed,
  // or handed to holder when one is given. The terminator is not written here.
  void reserve_extra(storage_holder* holder, size_type extra) {
    if (capacity_ - length_ >= extra && capacity_ != 0) return;
    if (capacity_ == 0 && extra == 0) return;
    if (static_cast<std::uint64_t>(length_) + extra >= string_detail::limits<C>::kGrowLimit)
      throw std::length_error("oxa::basic_string_t::reserve_extra()");
    const size_type new_capacity = grown_capacity(length_ + extra);
    C* p = alloc_.allocate(static_cast<std::size_t>(new_capacity) + 1);
    if (length_) traits_type::copy(p, data_, length_);
    replace_storage(holder, p, new_capacity);
  }

  // Grows the length by count: the first keep characters stay, the characters from
  // keep + skip on move up by count; the skip characters at keep are left for the caller
  // to overwrite. With skip 0 this opens a gap of count characters at keep.
  void resize_extra_at(storage_holder* holder, size_type count, size_type keep, size_type skip = 0) {
    const size_type tail_from = keep + skip;
    const size_type tail = length_ - tail_from;
    if (capacity_ != 0 && capacity_ - length_ >= count) {
      if (tail) traits_type::move(data_ + tail_from + count, data_ + tail_from, tail);
      length_ += count;
      data_[length_] = C();
      return;
    }
    if (static_cast<std::uint64_t>(length_) + count >= string_detail::limits<C>::kGrowLimit)
      throw std::length_error("oxa::basic_string_t::resize_extra_at");
    const size_type new_capacity = grown_capacity(length_ + count);
    C* p = alloc_.allocate(static_cast<std::size_t>(new_capacity) + 1);
    if (tail_from) traits_type::copy(p, data_, tail_from);
    if (tail) traits_type::copy(p + tail_from + count, data_ + tail_from, tail);
    const size_type new_length = length_ + count;
    replace_storage(holder, p, new_capacity);
    length_ = new_length;
    data_[length_] = C();
  }

  // Appends count characters; the source may lie inside this string.
  void append_by_traits(const C* p, size_type count) {
    if (count == 0) return;
    storage_holder holder;
    reserve_extra(&holder, count);
    traits_type::move(data_ + length_, p, count);
    length_ += count;
    data_[length_] = C();
  }

  // --- modifiers ----------------------------------------------------------------------

  void clear() noexcept {
    length_ = 0;
    if (capacity_ != 0) data_[0] = C();
    else release_storage(), init_empty();
  }
  void reserve(size_type n) {
    if (n > capacity_ || capacity_ == 0) {
      if (n < length_) n = length_;
      storage_holder holder;
      reserve_extra(&holder, n - length_);
      data_[length_] = C();
    }
  }
  // New characters are ch (zero by default).
  void resize(size_type n, C ch = C()) {
    if (n <= length_) {
      if (capacity_ == 0) make_owned();
      length_ = n;
      data_[length_] = C();
    } else {
      append(n - length_, ch);
    }
  }
  void push_back(C ch) { append_by_traits(&ch, 1); }
  void pop_back() noexcept {
    if (length_) data_[--length_] = C();
  }

  basic_string_t& append(const C* p, size_type n) {
    append_by_traits(p, n);
    return *this;
  }
  basic_string_t& append(const C* p) { return p ? append(p, checked_length(p)) : *this; }
  basic_string_t& append(const basic_string_t& s) { return append(s.data_, s.length_); }
  basic_string_t& append(std::basic_string_view<C> sv) {
    return append(sv.data(), checked_size(sv.size()));
  }
  basic_string_t& append(size_type n, C ch) {
    if (n == 0) return *this;
    reserve_extra(nullptr, n);
    traits_type::assign(data_ + length_, n, ch);
    length_ += n;
    data_[length_] = C();
    return *this;
  }
  basic_string_t& operator+=(const basic_string_t& s) { return append(s); }
  basic_string_t& operator+=(const C* p) { return append(p); }
  basic_string_t& operator+=(std::basic_string_view<C> sv) { return append(sv); }
  basic_string_t& operator+=(C ch) {
    push_back(ch);
    return *this;
  }

  // Inserts count characters at position; the source may lie inside this string.
  basic_string_t& insert(size_type position, const C* p, size_type count) {
    if (position > length_) throw std::out_of_range("oxa::basic_string_t::insert");
    if (count > max_size() - length_) throw std::length_error("oxa::basic_string_t::insert");
    if (count == 0) return *this;
    if (p >= data_ && p < data_ + length_ + 1) {
      basic_string_t copy(p, count, alloc_.get());
      return insert(position, copy.data_, count);
    }
    storage_holder holder;
    resize_extra_at(&holder, count, position);
    traits_type::copy(data_ + position, p, count);
    return *this;
  }
  basic_string_t& insert(size_type position, const basic_string_t& s) {
    return insert(position, s.data_, s.length_);
  }
  basic_string_t& insert(size_type position, const C* p) {
    return insert(position, p, checked_length(p));
  }
  basic_string_t& insert(size_type position, size_type count, C ch) {
    if (position > length_) throw std::out_of_range("oxa::basic_string_t::insert");
    if (count > max_size() - length_) throw std::length_error("oxa::basic_string_t::insert");
    if (count == 0) return *this;
    resize_extra_at(nullptr, count, position);
    traits_type::assign(data_ + position, count, ch);
    return *this;
  }

  // Removes up to count characters from position.
  basic_string_t& erase(size_type position = 0, size_type count = npos) {
    if (position > length_) throw std::out_of_range("oxa::basic_string_t::erase");
    if (capacity_ == 0) make_owned();
    const size_type n = std::min(count, length_ - position);
    traits_type::move(data_ + position, data_ + position + n, length_ - position - n);
    length_ -= n;
    data_[length_] = C();
    return *this;
  }

  // Replaces count characters at position by the n characters at p.
  basic_string_t& replace(size_type position, size_type count, const C* p, size_type n) {
    if (position > length_) throw std::out_of_range("oxa::basic_string_t::replace");
    count = std::min(count, length_ - position);
    basic_string_t result(alloc_.get());
    result.reserve(length_ - count + n);
    result.append_by_traits(data_, position);
    result.append_by_traits(p, n);
    result.append_by_traits(data_ + position + count, length_ - position - count);
    assign(result.data_, result.length_);
    return *this;
  }

  basic_string_t substr(size_type position = 0, size_type count = npos) const {
    if (position > length_) throw std::out_of_range("oxa::basic_string_t::substr");
    return basic_string_t(data_ + position, std::min(count, length_ - position), alloc_.get());
  }

  // Exchanges the texts and the allocators.
  void swap(basic_string_t& other) noexcept {
    if (this == &other) return;
    const bool this_inline = is_inline();
    const bool other_inline = other.is_inline();
    unsigned char tmp[kInlineBytes];
    std::memcpy(tmp, inline_, kInlineBytes);
    std::memcpy(inline_, other.inline_, kInlineBytes);
    std::memcpy(other.inline_, tmp, kInlineBytes);
    std::swap(data_, other.data_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
    alloc_.swap(other.alloc_);
    if (other_inline) data_ = inline_chars();
    if (this_inline) other.data_ = other.inline_chars();
  }

  // --- searching ----------------------------------------------------------------------

  size_type find(C ch, size_type position = 0) const noexcept {
    for (size_type i = position; i < length_; ++i)
      if (traits_type::eq(data_[i], ch)) return i;
    return npos;
  }
  size_type find(const C* p, size_type position, size_type n) const noexcept {
    if (n == 0) return position <= length_ ? position : npos;
    if (n > length_) return npos;
    for (size_type i = position; i + n <= length_; ++i)
      if (traits_type::compare(data_ + i, p, n) == 0) return i;
    return npos;
  }
  size_type find(const basic_string_t& s, size_type position = 0) const noexcept {
    return find(s.data_, position, s.length_);
  }
  size_type find(const C* p, size_type position = 0) const noexcept {
    return find(p, position, static_cast<size_type>(traits_type::length(p)));
  }
  size_type rfind(C ch, size_type position = npos) const noexcept {
    if (length_ == 0) return npos;
    size_type i = std::min(position, length_ - 1);
    for (;; --i) {
      if (traits_type::eq(data_[i], ch)) return i;
      if (i == 0) break;
    }
    return npos;
  }

  // --- comparison ---------------------------------------------------------------------

  // Compares min(length - position, count) characters at position with the other count
  // characters, unit by unit as unsigned values, then by length; returns -1, 0 or 1.
  int compare(size_type position, size_type count, const C* p, size_type other_count) const {
    if (position > length_) throw std::out_of_range("oxa::basic_string_t::compare");
    const size_type n = std::min(length_ - position, count);
    const int r = traits_type::compare(data_ + position, p, std::min(n, other_count));
    if (r != 0) return r < 0 ? -1 : 1;
    if (n < other_count) return -1;
    if (n > other_count) return 1;
    return 0;
  }
  int compare(const basic_string_t& s) const noexcept { return compare(0, length_, s.data_, s.length_); }
  int compare(std::basic_string_view<C> sv) const noexcept {
    return compare(0, length_, sv.data(), checked_size_nothrow(sv.size()));
  }
  int compare(const C* p) const noexcept {
    return compare(0, length_, p, static_cast<size_type>(traits_type::length(p)));
  }

  friend bool operator==(const basic_string_t& a, const basic_string_t& b) noexcept {
    return a.length_ == b.length_ && traits_type::compare(a.data_, b.data_, a.length_) == 0;
  }
  friend bool operator==(const basic_string_t& a, const C* b) noexcept { return a.compare(b) == 0; }
  friend bool operator==(const basic_string_t& a, std::basic_string_view<C> b) noexcept {
    return a.view() == b;
  }
  friend bool operator<(const basic_string_t& a, const basic_string_t& b) noexcept {
    return a.compare(b) < 0;
  }
  friend auto operator<=>(const basic_string_t& a, const basic_string_t& b) noexcept {
    return a.compare(b) <=> 0;
  }

 private:
  C* inline_chars() noexcept { return reinterpret_cast<C*>(inline_); }
  const C* inline_chars() const noexcept { return reinterpret_cast<const C*>(inline_); }

  void init_empty() noexcept {
    data_ = inline_chars();
    length_ = 0;
    capacity_ = kInlineCapacity;
    data_[0] = C();
  }

  static void check_count(size_type n, const char* what) {
    if (string_detail::limits<C>::refuses_count(n)) throw std::length_error(what);
  }
  static size_type checked_length(const C* p) { return checked_size(traits_type::length(p)); }
  static size_type checked_size(std::size_t n) {
    if (n >= string_detail::limits<C>::kGrowLimit) throw std::length_error("oxa::basic_string_t");
    return static_cast<size_type>(n);
  }
  static size_type checked_size_nothrow(std::size_t n) noexcept {
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<size_type>(n);
  }

  // max(2 x capacity, needed), kept within the longest allowed length so that the byte
  // count of the storage fits in 32 bits.
  size_type grown_capacity(size_type needed) const noexcept {
    std::uint64_t doubled = static_cast<std::uint64_t>(capacity_) * 2;
    if (doubled > max_size()) doubled = max_size();
    return std::max(static_cast<size_type>(doubled), needed);
  }

  // Installs new storage; the old one is freed (or handed to holder) unless it was the
  // inline buffer or not owned (capacity 0).
  void replace_storage(storage_holder* holder, C* p, size_type new_capacity) noexcept {
    if (capacity_ != 0 && !is_inline()) {
      if (holder)
        holder->hold(alloc_.get(), data_);
      else
        alloc_.deallocate(data_);
    }
    data_ = p;
    capacity_ = new_capacity;
  }

  // Copies storage that the string does not own into storage it owns.
  void make_owned() {
    C* old = data_;
    const size_type n = length_;
    init_empty();
    append_by_traits(old, n);
  }

  void release_storage() noexcept {
    if (capacity_ != 0 && !is_inline()) alloc_.deallocate(data_);
  }

  void take_storage(basic_string_t& other) noexcept {
    if (other.is_inline()) {
      std::memcpy(inline_, other.inline_, kInlineBytes);
      length_ = other.length_;
    } else {
      data_ = other.data_;
      length_ = other.length_;
      capacity_ = other.capacity_;
    }
    other.init_empty();
  }

  C* data_;
  size_type length_;
  size_type capacity_;
  Alloc alloc_;
  alignas(C) unsigned char inline_[kInlineBytes];
};

template <class C, class T, class A>
void swap(basic_string_t<C, T, A>& a, basic_string_t<C, T, A>& b) noexcept {
  a.swap(b);
}

template <class C, class T, class A>
basic_string_t<C, T, A> operator+(const basic_string_t<C, T, A>& a, const basic_string_t<C, T, A>& b) {
  basic_string_t<C, T, A> r(a);
  r.append(b);
  return r;
}
template <class C, class T, class A>
basic_string_t<C, T, A> operator+(const basic_string_t<C, T, A>& a, const C* b) {
  basic_string_t<C, T, A> r(a);
  r.append(b);
  return r;
}

}  // namespace types

// The names under which interfaces declare the framework's strings.
using string8_t = types::basic_string_t<char, oxa::char_traits<char>, oxa::Allocator<char>>;
using string16_t = types::basic_string_t<char16_t, oxa::char_traits<char16_t>, oxa::Allocator<char16_t>>;

}  // namespace oxa
