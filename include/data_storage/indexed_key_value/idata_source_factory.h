// Makes data sources: objects that name one key-value store and the way to open it.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace data_storage::indexed_key_value {

// Class id of data_storage::indexed_key_value::DataSourceFactoryImpl.
inline constexpr oxa::clsid_t kClsidDataSourceFactoryImpl = 0xf0e3a378u;

// Kinds of data source (bits of the creation flags; the in-memory bit is read first).
inline constexpr std::uint32_t kDataSourceInMemory = 0x1;
inline constexpr std::uint32_t kDataSourceProtected = 0x2;

class IDataSource;

class IDataSourceFactory : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xe1202c9eu);
  // name: zero-terminated; a full file path for the plain and in-memory kinds, a storage
  // name for the protected kind.
  virtual oxa::result_t CreateDataSource(const char16_t* name, std::uint32_t flags, IDataSource** source) = 0;

 protected:
  ~IDataSourceFactory() = default;
};

}  // namespace data_storage::indexed_key_value
