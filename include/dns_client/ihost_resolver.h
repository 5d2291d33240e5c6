// Turns a host name into the numeric texts of its IP addresses through the system resolver.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace dns_client {

// Class id of dns_client::HostResolver, which answers this interface and its extensions.
inline constexpr oxa::clsid_t kClsidHostResolver = 0xeb5102dcu;

using address_list_t = oxa::types::vector_t<oxa::string8_t>;

class IHostResolver : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x7996082au);
  // Appends the host's addresses (dotted decimal for IPv4, the system's text for IPv6) to
  // result and then drops repeated texts, keeping the first of each (texts the caller put
  // in take part). 0; 0x8000004b or an errno-mapped code when resolution fails.
  virtual oxa::result_t Resolve(const oxa::string8_t& host, address_list_t& result) = 0;

 protected:
  ~IHostResolver() = default;
};

}  // namespace dns_client
