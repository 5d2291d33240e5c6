// The service that names the system's provider (asked by SystemInformationImpl for kind
// 16). No component of this system registers one.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace system_services {

class ISystemProviderText : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x851ccf83u);
  virtual oxa::result_t GetProviderText(oxa::string8_t& text) = 0;

 protected:
  ~ISystemProviderText() = default;
};

}  // namespace system_services
