// First-in first-out thread pool whose tasks can be waited for or cancelled one by one.
#pragma once

#include "oxa/iasync_operation_controller.h"
#include "oxa/irunnable.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IThreadPool2 : public IObject {
 public:
  OXA_INTERFACE_ID(0x2d0628b9u);
  // Queues task. With controller non-null it receives the task's controller with one
  // reference (also when the task is still queued).
  virtual result_t AddTask(IRunnable* task, IAsyncOperationController** controller) = 0;
  // Returns when no admitted task is left.
  virtual result_t WaitForAllTasks() = 0;
  // Cancels every queued task and returns without waiting for running ones.
  virtual result_t CancelAllTasks() = 0;

 protected:
  ~IThreadPool2() = default;
};

}  // namespace oxa
