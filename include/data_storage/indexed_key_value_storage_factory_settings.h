// Settings of the storage factories that work on storage names: the folder that holds the
// storage files (an empty root means the process's working folder).
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"

namespace data_storage {

struct IndexedKeyValueStorageFactorySettings {
  // Serialization id and descriptor name of the structure.
  static constexpr std::uint32_t kSerId = 0xdeb7d7a0u;
  static constexpr const char* kSerName = "IndexedKeyValueStorageFactorySettings";

  oxa::string16_t storagesRootPath;
};

}  // namespace data_storage
