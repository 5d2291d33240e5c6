// First setting of a memory cache manager's limits, in the MemoryCacheSettings form.
#pragma once

#include "oxa/memory_cache_settings.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IMemoryCacheManagerConstructor : public IObject {
 public:
  OXA_INTERFACE_ID(0xe6f54175u);
  virtual result_t Init(const MemoryCacheSettings* settings) = 0;

 protected:
  ~IMemoryCacheManagerConstructor() = default;
};

}  // namespace oxa
