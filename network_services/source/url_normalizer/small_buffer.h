// A buffer that holds its first N elements inline and moves to heap storage of at least
// 2 * N elements when it grows beyond them, so that typical URLs need no allocation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "oxa/rtl/vector.h"

namespace network_services::url_normalizer {

template <class T, std::uint32_t N = 256>
class SmallBuffer {
 public:
  SmallBuffer() = default;
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;

  const T* data() const noexcept { return m_onHeap ? m_heap.data() : m_inline; }
  T* data() noexcept { return m_onHeap ? m_heap.data() : m_inline; }
  std::size_t size() const noexcept { return m_onHeap ? m_heap.size() : m_size; }
  bool empty() const noexcept { return size() == 0; }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + size(); }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + size(); }

  void push_back(const T& value) {
    if (!m_onHeap && m_size < N) {
      m_inline[m_size++] = value;
      return;
    }
    MoveToHeap(1);
    m_heap.push_back(value);
  }
  void append(const T* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) push_back(values[i]);
  }
  void clear() noexcept {
    m_size = 0;
    m_heap.clear();
  }
  // Sets the size to n; new elements are value-initialised.
  void resize(std::size_t n) {
    if (!m_onHeap && n <= N) {
      for (std::size_t i = m_size; i < n; ++i) m_inline[i] = T();
      m_size = static_cast<std::uint32_t>(n);
      return;
    }
    if (n > oxa::types::vector_t<T>::max_size()) throw std::length_error("vector::reserve");
    MoveToHeap(n > size() ? n - size() : 0);
    m_heap.resize(static_cast<std::uint32_t>(n));
  }

 private:
  void MoveToHeap(std::size_t extra) {
    if (m_onHeap) return;
    const std::size_t needed = static_cast<std::size_t>(m_size) + extra;
    if (needed > oxa::types::vector_t<T>::max_size()) throw std::length_error("vector::reserve");
    m_heap.reserve(static_cast<std::uint32_t>(std::max<std::size_t>(2 * N, needed)));
    m_heap.append(m_inline, m_inline + m_size);
    m_onHeap = true;
  }

  T m_inline[N];
  std::uint32_t m_size = 0;
  bool m_onHeap = false;
  oxa::types::vector_t<T> m_heap;
};

}  // namespace network_services::url_normalizer
