// Scratch vectors of one call, handed out in stack order: a vector taken is given back
// (emptied, its capacity kept) when its lease ends, so a call that takes the same kinds of
// vectors again and again grows each of them only rarely.
#pragma once

#include <cstddef>
#include <cstdint>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/vector.h"

namespace network_services::url_normalizer {

// The next power of two at or above n (n itself when it is one; 0 stays 0).
inline std::uint32_t NextPowerOfTwo(std::uint32_t n) noexcept {
  if (n <= 1) return n;
  std::uint32_t p = 1;
  while (p < n && p != 0x80000000u) p <<= 1;
  return p < n ? n : p;
}

// Reserves room for n elements, rounded up to a power of two.
template <class T>
void ReservePowerOfTwo(oxa::types::vector_t<T>& v, std::size_t n) {
  if (n > oxa::types::vector_t<T>::max_size()) throw std::length_error("vector::reserve");
  v.reserve(NextPowerOfTwo(static_cast<std::uint32_t>(n)));
}

template <class T>
class VectorCache {
 public:
  static constexpr std::uint32_t kSize = 8;

  class Lease {
   public:
    explicit Lease(VectorCache& cache) : m_cache(cache), m_vector(cache.Take()) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { m_cache.GiveBack(); }

    oxa::types::vector_t<T>& operator*() const noexcept { return m_vector; }
    oxa::types::vector_t<T>* operator->() const noexcept { return &m_vector; }

   private:
    VectorCache& m_cache;
    oxa::types::vector_t<T>& m_vector;
  };

  VectorCache() = default;
  VectorCache(const VectorCache&) = delete;
  VectorCache& operator=(const VectorCache&) = delete;

  std::uint32_t InUse() const noexcept { return m_inUse; }

 private:
  // A ninth vector in use is a fault of the caller's discipline.
  oxa::types::vector_t<T>& Take() {
    if (m_inUse == kSize) throw oxa::CheckFailedException("url_normalizer/vector_cache", 41);
    return m_vectors[m_inUse++];
  }
  void GiveBack() noexcept { m_vectors[--m_inUse].clear(); }

  oxa::types::vector_t<T> m_vectors[kSize];
  std::uint32_t m_inUse = 0;
};

}  // namespace network_services::url_normalizer
