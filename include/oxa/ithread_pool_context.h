// Thread-context generator of a pool: makes and destroys one value per worker.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa {

class IThreadPoolContext : public IObject {
 public:
  OXA_INTERFACE_ID(0xe738da53u);
  // Produces the calling worker's value; null gives 0x80000046.
  virtual result_t CreateContext(std::int32_t* value) = 0;
  // Takes back a value that CreateContext produced on the calling worker.
  virtual result_t DestroyContext(std::int32_t value) = 0;

 protected:
  ~IThreadPoolContext() = default;
};

}  // namespace oxa
