// Reading and changing the limits of an IThreadPool2 while it runs.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/thread_pool_settings.h"

namespace oxa {

class IThreadPool2Settings : public IObject {
 public:
  OXA_INTERFACE_ID(0xa09f99efu);
  // minimumThreads and asyncReservation cannot change (0x80000042).
  virtual result_t SetSettings(const ThreadPoolSettings* settings) = 0;
  // The settings exactly as last set; null gives 0x80000046.
  virtual result_t GetSettings(ThreadPoolSettings* settings) = 0;

 protected:
  ~IThreadPool2Settings() = default;
};

}  // namespace oxa
