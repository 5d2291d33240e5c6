// Host resolution with a caller's option word (not read by the system resolver).
#pragma once

#include <cstdint>

#include "dns_client/ihost_resolver2.h"

namespace dns_client {

class IHostResolver3 : public IHostResolver2 {
 public:
  OXA_INTERFACE_ID(0xc117e1d3u);
  using IHostResolver2::Resolve;
  virtual oxa::result_t Resolve(const oxa::string8_t& host, std::uint32_t options, address_list_t& result) = 0;

 protected:
  ~IHostResolver3() = default;
};

}  // namespace dns_client
