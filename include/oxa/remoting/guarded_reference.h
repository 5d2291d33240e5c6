// A member that another thread may clear at any moment: an object reference together with
// a user count.
//
// The count 1 stands for the reference that the member owns; every further unit is a user
// taking a reference of its own at that moment. Use raises the count only while it is not
// 0 and the object is there, so a call running at the same time as Remove either ends
// with its own reference or finds the member empty. Whoever brings the count to 0 gives
// the member's reference back, so the object is released exactly once. No lock is taken.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"

namespace oxa::remoting {

template <class I>
class GuardedReference {
 public:
  GuardedReference() noexcept = default;
  GuardedReference(const GuardedReference&) = delete;
  GuardedReference& operator=(const GuardedReference&) = delete;
  ~GuardedReference() { Remove(); }

  // Stores object with one added reference. 0x8000006a when the member was installed
  // before (and not yet given back); 0x80000040 when an object is stored already. A null
  // object gives 0x80000046.
  result_t Install(I* object) noexcept {
    if (!object) return eInvalidArgument;
    std::int32_t expected = 0;
    if (!m_count.compare_exchange_strong(expected, 1, std::memory_order_seq_cst)) return eInvalidState;
    I* previous = nullptr;
    object->AddRef();
    if (!m_object.compare_exchange_strong(previous, object, std::memory_order_seq_cst)) {
      object->Release();
      return eUnexpected;
    }
    return sOk;
  }

  // A reference of the object for the caller; empty when the member is empty or being
  // removed.
  objptr_t<I> Use() noexcept {
    std::int32_t count = m_count.load(std::memory_order_seq_cst);
    do {
      if (count == 0 || !m_object.load(std::memory_order_seq_cst)) return {};
    } while (!m_count.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst));
    // While the count is raised the member's reference cannot go.
    objptr_t<I> taken(m_object.load(std::memory_order_seq_cst));
    Leave();
    return taken;
  }

  // Empties the member. Returns the object that it held, with a reference for the caller,
  // or an empty pointer when it held none (it was never installed or removed before).
  objptr_t<I> Remove() noexcept {
    I* object = m_object.exchange(nullptr, std::memory_order_seq_cst);
    if (!object) return {};
    // The member's own unit is still counted: its reference is alive here.
    objptr_t<I> taken(object);
    m_retired.store(object, std::memory_order_seq_cst);
    Leave();
    return taken;
  }

  // Whether an object is stored now (a hint: another thread may remove it at once).
  bool Holds() const noexcept { return m_object.load(std::memory_order_seq_cst) != nullptr; }

 private:
  // Gives back one unit; the unit that brings the count to 0 releases the removed
  // object's reference. The remover stores that object before it gives back the member's
  // unit, so whoever reaches 0 finds it.
  void Leave() noexcept {
    if (m_count.fetch_sub(1, std::memory_order_seq_cst) == 1) {
      if (I* retired = m_retired.exchange(nullptr, std::memory_order_seq_cst)) retired->Release();
    }
  }

  std::atomic<I*> m_object{nullptr};
  // The object taken out by Remove, until its reference is given back.
  std::atomic<I*> m_retired{nullptr};
  std::atomic<std::int32_t> m_count{0};
};

}  // namespace oxa::remoting
