// Initialisation of the general thread pool with its default thread context.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/thread_pool_params.h"

namespace oxa {

class IThreadPool1Construct : public IObject {
 public:
  OXA_INTERFACE_ID(0x25854fbau);
  // InitWithContext with the pool's default context, whose value is 0.
  virtual result_t Init(const ThreadPoolParams* params) = 0;

 protected:
  ~IThreadPool1Construct() = default;
};

}  // namespace oxa
