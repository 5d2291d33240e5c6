// An auto-reset event built on a pipe, so that a thread can sleep in poll until another
// thread signals it or a time-out runs out.
//
// At most one byte is ever in the pipe: the signalled flag is set exactly while it is
// there, and the event's mutex makes the flag and the byte change together. A signal
// that comes while nobody waits leaves the event set, so the next wait returns at once.
#pragma once

#include <cstdint>
#include <optional>

#include "oxa/rtl/result_codes.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa::posix {

class PipeEvent {
 public:
  // Wait results.
  static constexpr result_t kSignalled = 0;
  static constexpr result_t kTimedOut = 1;

  // Not open; the mutex exists.
  PipeEvent() = default;
  ~PipeEvent() { Close(); }
  PipeEvent(const PipeEvent&) = delete;
  PipeEvent& operator=(const PipeEvent&) = delete;

  // Creates the pipe: 0, or the mapped errno of the failure.
  result_t Open() noexcept;
  // Closes both ends when open; a second call does nothing.
  void Close() noexcept;

  // Sets the event; a second signal before a wait consumes it does nothing. Returns 0.
  result_t Signal();

  // Waits until the event is set (kSignalled, consuming it) or timeoutMs milliseconds
  // have passed (kTimedOut); without a time-out it waits for the signal. A wait
  // interrupted by a signal handler goes on with the time that is left.
  result_t Wait(std::optional<std::uint32_t> timeoutMs = std::nullopt);

  bool IsOpen() const noexcept { return m_open; }

 private:
  int m_read = -1;
  int m_write = -1;
  bool m_signalled = false;
  bool m_open = false;
  sync::RecursiveMutex m_lock;
};

}  // namespace oxa::posix
