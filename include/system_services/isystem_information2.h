// The GetInfo operation of ISystemInformation alone.
#pragma once

#include "system_services/isystem_information.h"

namespace system_services {

class ISystemInformation2 : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xf2127f42u);
  virtual oxa::result_t GetInfo(std::uint32_t kind, oxa::types::variant_t& value) = 0;

 protected:
  ~ISystemInformation2() = default;
};

}  // namespace system_services
