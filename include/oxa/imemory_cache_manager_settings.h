// Reading and changing a memory cache manager's limits, in the MemoryCacheSettings form.
#pragma once

#include "oxa/memory_cache_settings.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IMemoryCacheManagerSettings : public IObject {
 public:
  OXA_INTERFACE_ID(0x9b94957fu);
  virtual result_t SetSettings(const MemoryCacheSettings* settings) = 0;
  virtual result_t GetSettings(MemoryCacheSettings* settings) = 0;

 protected:
  ~IMemoryCacheManagerSettings() = default;
};

}  // namespace oxa
