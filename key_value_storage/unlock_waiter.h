// The wait of a statement that met a table lock of another connection of SQLite's shared
// cache: a manual-reset event made afresh for each wait (a recursive mutex, a condition
// and a flag), registered with sqlite3_unlock_notify and set by its callback on the thread
// of the connection that lets the lock go.
#pragma once

#include <pthread.h>

#include "oxa/rtl/result_codes.h"

namespace ostrin {

class UnlockWaiter {
 public:
  UnlockWaiter() noexcept;
  ~UnlockWaiter();
  UnlockWaiter(const UnlockWaiter&) = delete;
  UnlockWaiter& operator=(const UnlockWaiter&) = delete;

  void Set() noexcept;
  // 0 when set; 1 when timeoutMs passed without it (a spurious wake-up waits on for what
  // remains, never longer in total); an errno-mapped code when waiting failed.
  oxa::result_t Wait(int timeoutMs) noexcept;

  // The callback given to sqlite3_unlock_notify with a waiter as its argument: sets each
  // waiter of the array.
  static void Notify(void** waiters, int count);

 private:
  pthread_mutex_t m_mutex;
  pthread_cond_t m_condition;
  bool m_signalled = false;
};

}  // namespace ostrin
