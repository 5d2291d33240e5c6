// A pair of begin and end pointers (end exclusive) over the caller's memory; nothing is
// copied or owned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace oxa {
namespace types {

template <class It>
struct range_t {
  It first{};
  It last{};

  constexpr range_t() = default;
  constexpr range_t(It b, It e) : first(b), last(e) {}

  constexpr It begin() const { return first; }
  constexpr It end() const { return last; }
  constexpr std::size_t size() const { return static_cast<std::size_t>(std::distance(first, last)); }
  constexpr bool empty() const { return first == last; }
};

template <class It>
constexpr range_t<It> make_range(It b, It e) {
  return range_t<It>(b, e);
}

}  // namespace types
}  // namespace oxa
