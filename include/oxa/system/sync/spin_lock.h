// The framework spin lock: one 32-bit word for locks held over a few field updates only.
//
// Acquiring swaps 1 into the word until the old value was 0: up to 4000 tries in a row,
// then one try every millisecond without limit, so that a holder that was preempted gets
// the processor back. Releasing stores 0. Both are full fences.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace oxa::sync {

class SpinLock {
 public:
  SpinLock() noexcept = default;
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void Lock() noexcept {
    for (int i = 0; i < kQuickTries; ++i)
      if (m_word.exchange(1, std::memory_order_seq_cst) != 1) return;
    while (m_word.exchange(1, std::memory_order_seq_cst) == 1) usleep(1000);
  }
  void Unlock() noexcept { m_word.exchange(0, std::memory_order_seq_cst); }

 private:
  static constexpr int kQuickTries = 4000;

  std::atomic<std::uint32_t> m_word{0};
};

// Holds a spin lock from construction to destruction.
class SpinLockGuard {
 public:
  explicit SpinLockGuard(SpinLock& lock) noexcept : m_lock(lock) { m_lock.Lock(); }
  ~SpinLockGuard() { m_lock.Unlock(); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;

 private:
  SpinLock& m_lock;
};

}  // namespace oxa::sync
