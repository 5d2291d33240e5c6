// Hands out thread-shared contexts into slots that belong to the callers.
#pragma once

#include "oxa/ithread_shared_context.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

// The framework's provider (services::ThreadSharedContextProvider).
inline constexpr clsid_t kClsidThreadSharedContextProvider = 0x4887d3f5u;

class IThreadSharedContextProvider : public IObject {
 public:
  OXA_INTERFACE_ID(0xdcf1a7dfu);

  // An empty slot receives a new context; a slot that holds one shares it (use count + 1).
  virtual result_t AcquireContext(IThreadSharedContext** slot) = 0;
  // Drops one use of the slot's context; the last one destroys it and empties the slot.
  virtual result_t ReleaseContext(IThreadSharedContext** slot) = 0;

 protected:
  ~IThreadSharedContextProvider() = default;
};

}  // namespace oxa
