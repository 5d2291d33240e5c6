// Orderly end of a service's work before its last reference goes.
#pragma once

#include "oxa/rtl/iobject.h"

namespace oxa {

class IShutdown : public IObject {
 public:
  OXA_INTERFACE_ID(0xfe614bf3u);
  virtual result_t Shutdown() = 0;

 protected:
  ~IShutdown() = default;
};

}  // namespace oxa
