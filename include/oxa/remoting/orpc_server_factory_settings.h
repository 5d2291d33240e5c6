// The limits of the ORPC servers that a server factory creates.
#pragma once

#include <cstdint>

namespace oxa::remoting {

struct ThreadBasedORPCServerFactorySettings {
  static constexpr std::uint32_t kSerId = 0xac96e8fau;

  // Threads that process incoming requests.
  std::uint32_t maxProcessorThreads = 8;
  // Length of the incoming request queue.
  std::uint32_t maxRequestQueueLength = 10000;
  // Whether the limits hold for each server rather than for all of them together.
  bool limitPerServer = false;
};

}  // namespace oxa::remoting
