// The module's live-object counter.
//
// Every object of a module (class factories included) raises the counter for its whole
// life, from the start of construction to the end of destruction; the module may be
// unloaded only while the counter is 0. The counter is a static member of a class
// template defined in this header, so each shared library that compiles it in (with
// hidden visibility) gets its own counter.
#pragma once

#include <atomic>
#include <cstdint>

namespace oxa {
namespace detail {

// Hidden visibility keeps the counter private to each shared library even when a module
// is built without hidden-by-default visibility (a template's static member would
// otherwise be a unique symbol that the dynamic linker merges across libraries).
template <class Dummy>
struct __attribute__((visibility("hidden"))) ObjectModuleBase {
  static std::atomic<std::int32_t> m_ref;
};

template <class Dummy>
std::atomic<std::int32_t> ObjectModuleBase<Dummy>::m_ref{0};

// Empty base of every counted object: counts the module up while it exists.
class ObjectModuleAutoLock {
 public:
  ObjectModuleAutoLock() noexcept { ObjectModuleBase<int>::m_ref.fetch_add(1, std::memory_order_seq_cst); }
  ObjectModuleAutoLock(const ObjectModuleAutoLock&) noexcept : ObjectModuleAutoLock() {}
  ObjectModuleAutoLock& operator=(const ObjectModuleAutoLock&) noexcept { return *this; }
  ~ObjectModuleAutoLock() { ObjectModuleBase<int>::m_ref.fetch_sub(1, std::memory_order_seq_cst); }
};

// Number of live objects of this module.
inline std::int32_t ModuleObjectCount() noexcept {
  return ObjectModuleBase<int>::m_ref.load(std::memory_order_seq_cst);
}

}  // namespace detail

// What a module's oxaCanUnloadModule reports: 0 when no object of the module lives, else 1.
inline std::int32_t ModuleCanUnloadResult() noexcept {
  return detail::ModuleObjectCount() == 0 ? 0 : 1;
}

}  // namespace oxa
