// The process-wide source of worker threads.
#pragma once

#include <cstdint>

#include "oxa/ithread_provider.h"

namespace oxa {

// Class id of oxa::threadpool::ThreadManager.
inline constexpr clsid_t kClsidThreadManager = 0x88130f32u;

class IThreadManager : public IThreadProvider {
 public:
  OXA_INTERFACE_ID(0x7e948c48u);
  // Creates a thread provider that keeps threadCount idle workers (at most 16777216).
  // Unless noWait is set, returns once those workers run. *provider holds one reference.
  virtual result_t CreateThreadProvider(std::uint32_t threadCount, bool noWait,
                                        IThreadProvider** provider) = 0;

 protected:
  ~IThreadManager() = default;
};

}  // namespace oxa
