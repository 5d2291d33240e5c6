// Parameters of the framework's general thread pool (IThreadPool).
#pragma once

#include <cstdint>

namespace oxa {

struct ThreadPoolParams {
  static constexpr std::uint32_t kSerId = 0x31752e60u;

  // Idle workers up to this count wait without time limit.
  std::uint32_t MinimumThreads = 0;
  // Upper bound of workers: 1 to 16777216 and at least MinimumThreads.
  std::uint32_t MaximumThreads = 0;
  // Stored and reported back; no thread priority is set.
  std::uint32_t DefaultThreadPriority = 0;
  // Must be false; true is refused.
  bool AllowTerminating = false;
  // Ignored; reported as 0.
  std::uint32_t TerminateTimeout = 0;
  // Ignored; reported as 0.
  std::uint32_t YieldTimeout = 0;
  // Tasks that may wait beyond the running ones; 0xffffffff means 16777216.
  std::uint32_t TasksQueueMaxLen = 0;
  // Milliseconds a worker above MinimumThreads waits idle before it ends.
  std::uint32_t MaxIdleTimeout = 0;
};

}  // namespace oxa
