// Reading and changing a memory cache manager's limits, in the MemoryCacheSettings2 form.
#pragma once

#include "oxa/memory_cache_settings.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IMemoryCacheManagerSettings2 : public IObject {
 public:
  OXA_INTERFACE_ID(0xdaf44635u);
  virtual result_t SetSettings(const MemoryCacheSettings2* settings) = 0;
  virtual result_t GetSettings(MemoryCacheSettings2* settings) = 0;

 protected:
  ~IMemoryCacheManagerSettings2() = default;
};

}  // namespace oxa
