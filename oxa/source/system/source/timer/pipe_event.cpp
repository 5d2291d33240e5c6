#include "oxa/system/pipe_event.h"

#include <algorithm>

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "oxa/rtl/clock.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::posix {

namespace {

// The poll time-out runs in real time, so the time spent is measured on the system's
// monotonic clock (not on a replaced clock, and unaffected by changes of the wall clock).
std::uint64_t MonotonicMs() noexcept {
  std::timespec ts{};
  datetime::SystemClockProvider().ReadMonotonicClock(ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// Waits for the read end to become readable or the time to run out. poll takes any
// descriptor number (select is limited to FD_SETSIZE).
void WaitReadable(int fd, std::optional<std::uint32_t> timeoutMs) noexcept {
  // The longest time one poll call can wait; longer time-outs take several calls.
  constexpr std::uint64_t kMaxPollMs = 0x7fffffff;
  const std::uint64_t start = MonotonicMs();
  std::uint64_t left = timeoutMs.value_or(0);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int timeout = timeoutMs ? static_cast<int>(std::min<std::uint64_t>(left, kMaxPollMs)) : -1;
    const int r = poll(&p, 1, timeout);
    if (r > 0 || (r < 0 && errno != EINTR)) return;
    if (r == 0 && left <= kMaxPollMs) return;
    if (timeoutMs) {
      // Interrupted, or a time-out longer than one poll: go on with what is left.
      const std::uint64_t spent = MonotonicMs() - start;
      if (spent >= *timeoutMs) return;
      left = *timeoutMs - spent;
    }
  }
}

}  // namespace

result_t PipeEvent::Open() noexcept {
  int fds[2];
  if (pipe(fds) != 0) return ResultFromErrno(errno);
  m_read = fds[0];
  m_write = fds[1];
  m_signalled = false;
  m_open = true;
  return sOk;
}

void PipeEvent::Close() noexcept {
  if (!m_open) return;
  close(m_read);
  close(m_write);
  m_read = m_write = -1;
  m_open = false;
}

result_t PipeEvent::Signal() {
  sync::ScopedLock guard(m_lock.native());
  if (!m_signalled) {
    m_signalled = true;
    const char byte = '*';
    ssize_t n;
    do {
      n = write(m_write, &byte, 1);
    } while (n == 0 || (n < 0 && errno == EINTR));
  }
  return sOk;
}

result_t PipeEvent::Wait(std::optional<std::uint32_t> timeoutMs) {
  WaitReadable(m_read, timeoutMs);
  sync::ScopedLock guard(m_lock.native());
  if (!m_signalled) return kTimedOut;
  m_signalled = false;
  char byte;
  ssize_t n;
  do {
    n = read(m_read, &byte, 1);
  } while (n == 0 || (n < 0 && errno == EINTR));
  return kSignalled;
}

}  // namespace oxa::posix
