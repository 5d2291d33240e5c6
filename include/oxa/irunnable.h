// A task that a thread source runs on one of its workers.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa {

class IRunnable : public IObject {
 public:
  OXA_INTERFACE_ID(0xe8305a5du);
  // The task's work. threadContext is the value that the source's thread-context
  // generator produced for the running worker (0 where the source has none).
  virtual result_t Run(std::int32_t threadContext) = 0;

 protected:
  ~IRunnable() = default;
};

}  // namespace oxa
