// Creation of first-in first-out thread pools over the thread manager.
#pragma once

#include "oxa/ithread_pool2.h"
#include "oxa/ithread_pool_context.h"
#include "oxa/rtl/iobject.h"
#include "oxa/thread_pool_settings.h"

namespace oxa {

class IThreadPoolFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0xfe5341d4u);
  // Creates and starts a pool; context may be null. On success *pool holds one reference.
  virtual result_t CreateThreadPool(const ThreadPoolSettings* settings, IThreadPoolContext* context,
                                    IThreadPool2** pool) = 0;

 protected:
  ~IThreadPoolFactory() = default;
};

}  // namespace oxa
