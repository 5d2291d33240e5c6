// Service lookup by interface id and class id.
#pragma once

#include "oxa/rtl/iobject.h"

namespace oxa {

// Class id of oxa::services::RootServiceLocator, the root of a process's services.
inline constexpr clsid_t kClsidRootServiceLocator = 0x27c14243u;

class IServiceLocator : public IObject {
 public:
  OXA_INTERFACE_ID(0x84b5bc07u);
  // Finds the service that implements iid; clsid 0 accepts any class. On success *out
  // holds one reference. An unknown interface gives 0x80000001.
  virtual result_t GetInterface(iid_t iid, clsid_t clsid, void** out) = 0;

 protected:
  ~IServiceLocator() = default;
};

}  // namespace oxa
