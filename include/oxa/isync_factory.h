// Maker of synchronisation objects.
#pragma once

#include "oxa/irw_lock.h"

namespace oxa {

// The framework's sync-objects factory (services::SyncFactory).
inline constexpr clsid_t kClsidSyncFactory = 0xcfc85774u;

class ISyncFactory : public IObject {
 public:
  OXA_INTERFACE_ID(0x4ecb4ca0u);

  // Stores in *out a reader/writer lock named by the zero-terminated text name; locks of
  // the same name exclude each other across the processes of the user.
  virtual result_t CreateRWLock(const char16_t* name, IRWLock** out) = 0;

 protected:
  ~ISyncFactory() = default;
};

}  // namespace oxa
