// Host resolution with a time-out argument (the system resolver is not bounded by it).
#pragma once

#include <cstdint>

#include "dns_client/ihost_resolver.h"

namespace dns_client {

class IHostResolver2 : public IHostResolver {
 public:
  OXA_INTERFACE_ID(0xb610d145u);
  using IHostResolver::Resolve;
  virtual oxa::result_t Resolve(const oxa::string8_t& host, address_list_t& result, std::uint32_t timeoutMs) = 0;

 protected:
  ~IHostResolver2() = default;
};

}  // namespace dns_client
