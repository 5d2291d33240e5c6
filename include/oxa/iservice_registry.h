// Registry in which hosts publish their services to a service locator.
#pragma once

#include "oxa/rtl/iobject.h"

namespace oxa {

class IServiceRegistry : public IObject {
 public:
  OXA_INTERFACE_ID(0x8e3f07a2u);

  // Publishes service under clsid for each interface id of [begin, end), keeping one
  // reference per entry. A class id that has entries already gives 0x80000067.
  virtual result_t RegisterService(clsid_t clsid, const iid_t* begin, const iid_t* end,
                                   IObject* service) = 0;
  // Removes every entry of clsid and releases their references; 0 also when there was none.
  virtual result_t UnregisterService(clsid_t clsid) = 0;

 protected:
  ~IServiceRegistry() = default;
};

}  // namespace oxa
