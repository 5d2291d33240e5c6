// Control of one submitted task: wait for it, wait with a time limit, or cancel it.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa {

class IAsyncOperationController : public IObject {
 public:
  OXA_INTERFACE_ID(0xef80ce2cu);
  // 0 once the task has completed or was cancelled; a failing wait returns its code.
  virtual result_t Wait() = 0;
  // As Wait, but 0x80000221 (eTimeout) when no completion comes within timeoutMs.
  virtual result_t TimedWait(std::uint32_t timeoutMs) = 0;
  // 0 when the task was still queued (it will never run) or was already cancelled;
  // 0x8000006a (eInvalidState) when a worker has taken it.
  virtual result_t Cancel() = 0;

 protected:
  ~IAsyncOperationController() = default;
};

}  // namespace oxa
