// Settings of the signature catalogue cache: where the catalogues lie and how long a
// verification stays valid.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"

namespace filesystem_services {

struct CatalogCacheSettings {
  static constexpr std::uint32_t kSerId = 0x697c89d9u;

  oxa::string16_t catalogRootPath;
  std::int64_t verificationValidityTime = 0;
};

}  // namespace filesystem_services
