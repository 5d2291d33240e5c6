// The thread context that the root service locator gives its thread pool: workers get the
// value 0 and nothing happens when they leave or go idle.
#pragma once

#include <cstdint>

#include "oxa/itp_thread_context.h"

namespace oxa::services {

class RootThreadpoolContext : public ITPThreadContext {
 public:
  std::int32_t Enter() override { return 0; }
  void Leave(std::int32_t) override {}
  void OnIdle(std::int32_t) override {}

  // The one instance of the process.
  static RootThreadpoolContext& Instance() noexcept;
};

}  // namespace oxa::services
