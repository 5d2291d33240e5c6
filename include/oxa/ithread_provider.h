// A source of threads that runs each task at once on a cached or new worker.
#pragma once

#include "oxa/irunnable.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IThreadProvider : public IObject {
 public:
  OXA_INTERFACE_ID(0x58fa01bfu);
  // Runs task on a worker; the provider keeps one reference until the task has run.
  virtual result_t Execute(IRunnable* task) = 0;

 protected:
  ~IThreadProvider() = default;
};

}  // namespace oxa
