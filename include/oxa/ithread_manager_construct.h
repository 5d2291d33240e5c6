// Second construction step of the thread manager.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/thread_manager_settings.h"

namespace oxa {

class IThreadManagerConstruct : public IObject {
 public:
  OXA_INTERFACE_ID(0x9375d75au);
  // Starts the manager with its limits; null gives 0x80000046, maximumThreads above
  // 16777216 gives 0x8000006c.
  virtual result_t Init(const ThreadManagerSettings* settings) = 0;

 protected:
  ~IThreadManagerConstruct() = default;
};

}  // namespace oxa
