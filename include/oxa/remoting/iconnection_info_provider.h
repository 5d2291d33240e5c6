// Which endpoints a connection runs between.
#pragma once

#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

class IConnectionInfoProvider : public IObject {
 public:
  OXA_INTERFACE_ID(0xf03744ceu);
  // Puts a TcpTransportConnectionInfo or UdsTransportConnectionInfo (connection_info.h)
  // into out; the holder's descriptor tells the two apart.
  virtual result_t GetConnectionInfo(anydescrptr_holder_t* out) = 0;

 protected:
  ~IConnectionInfoProvider() = default;
};

}  // namespace oxa::remoting
