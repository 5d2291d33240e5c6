// Limits of a first-in first-out thread pool (IThreadPool2).
#pragma once

#include <cstdint>

namespace oxa {

struct ThreadPoolSettings {
  static constexpr std::uint32_t kSerId = 0x8447e76fu;

  // Workers started at creation and kept idle without time limit.
  std::uint32_t minimumThreads = 0;
  // Upper bound of workers: 1 to 16777216 and at least minimumThreads.
  std::uint32_t maximumThreads = 0;
  // Tasks that may wait beyond the running ones; 0xffffffff means 16777216.
  std::uint32_t taskQueueMaxLength = 0;
  // Milliseconds a worker above minimumThreads waits idle before it ends.
  std::uint32_t idleTimeout = 0;
  // True: creation does not wait until the minimum workers run.
  bool asyncReservation = false;
};

}  // namespace oxa
