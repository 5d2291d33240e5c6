// First setting of a memory cache manager's limits, in the MemoryCacheSettings2 form.
#pragma once

#include "oxa/memory_cache_settings.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IMemoryCacheManagerConstructor2 : public IObject {
 public:
  OXA_INTERFACE_ID(0x3a5cceffu);
  virtual result_t Init(const MemoryCacheSettings2* settings) = 0;

 protected:
  ~IMemoryCacheManagerConstructor2() = default;
};

}  // namespace oxa
