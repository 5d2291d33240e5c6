// Limits of the process's thread manager.
#pragma once

#include <cstdint>

namespace oxa {

struct ThreadManagerSettings {
  static constexpr std::uint32_t kSerId = 0xb169848cu;

  // Upper bound of live worker threads; at most 16777216.
  std::uint32_t maximumThreads = 0;
  // Milliseconds an idle worker waits for a task before it ends.
  std::uint32_t idleTimeout = 0;
};

}  // namespace oxa
