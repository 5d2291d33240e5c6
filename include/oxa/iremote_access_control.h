// Which service locator a remoting connection hands to its peer when the peer asks for
// this side's services.
#pragma once

#include "oxa/iservice_locator.h"
#include "oxa/rtl/iobject.h"

namespace oxa {

class IRemoteAccessControl : public IObject {
 public:
  OXA_INTERFACE_ID(0xd094b935u);
  // From now on the peer's service call exports locator; null restores the connection's
  // own locator. 0x8000006b when the connection has no serving side.
  virtual result_t SetAccessibleServiceLocator(IServiceLocator* locator) = 0;

 protected:
  ~IRemoteAccessControl() = default;
};

}  // namespace oxa
