// The file views of the updater data storage: the plain view shared by the indexed, ISO
// image and transactional storages, the updateable view that stores files with their
// digests, and the index records every log keeps in "/index.bin".
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace updater {

// The two digests of a file, supplied by whoever puts the file; the storage never
// computes them.
struct HashInfo {
  std::uint8_t pavrel[32] = {};
  std::uint8_t md5[16] = {};
};

}  // namespace updater

namespace storage {

// Stored form of an index entry.
enum : std::uint8_t {
  kIndexFormatUnknown = 0,  // removals, and entries of index files without footer
  kIndexFormatPlain = 1,
  kIndexFormatUpds = 2,
};

// One entry of the index.
struct IndexFileInfo {
  oxa::string16_t name;
  // Uncompressed size; 0 in a deleted entry.
  std::uint64_t size = 0;
  updater::HashInfo hash;
  bool deleted = false;
  std::uint8_t format = kIndexFormatUnknown;
};

// A directory of the index; the index itself is the root record (empty name).
struct IndexDirectoryInfo {
  oxa::string16_t name;
  bool deleted = false;
  oxa::types::vector_t<IndexDirectoryInfo> directories;
  oxa::types::vector_t<IndexFileInfo> files;
};

struct FileItem {
  oxa::string16_t name;
  std::uint64_t size = 0;
};

struct FileHashItem {
  oxa::string16_t name;
  std::uint64_t size = 0;
  updater::HashInfo hash;
};

class IDataStorage : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x120fa4a1u);

  static constexpr std::int32_t kOpenRead = 0;
  static constexpr std::int32_t kOpenWrite = 1;

  virtual oxa::result_t Open(const oxa::string16_t& path, std::int32_t mode, oxa::IIO** out) = 0;
  // Unused slot; answers 0x80000043 everywhere.
  virtual oxa::result_t Reserved() = 0;
  virtual oxa::result_t Remove(const oxa::string16_t& path) = 0;
  virtual oxa::result_t GetItems(const oxa::string16_t& path, oxa::types::vector_t<FileItem>* out) = 0;
  virtual oxa::result_t GetDirectories(const oxa::string16_t& path, oxa::types::vector_t<oxa::string16_t>* out) = 0;
  virtual oxa::result_t Commit() = 0;

 protected:
  ~IDataStorage() = default;
};

}  // namespace storage

namespace updater {

class IDataStorageUpdateable : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x9b8cefdbu);

  virtual oxa::result_t PutFile(const oxa::string16_t& path, const HashInfo& hash, oxa::IIO* source) = 0;
  virtual oxa::result_t GetFile(const oxa::string16_t& path, HashInfo* hash, oxa::IIO** out) = 0;
  virtual oxa::result_t RemoveFile(const oxa::string16_t& path) = 0;
  virtual oxa::result_t GetItemsWithHash(const oxa::string16_t& path,
                                         oxa::types::vector_t<storage::FileHashItem>* out) = 0;
  virtual oxa::result_t Commit() = 0;
  virtual oxa::result_t Rollback() = 0;
  virtual oxa::result_t Merge() = 0;

 protected:
  ~IDataStorageUpdateable() = default;
};

}  // namespace updater

OXA_SER_DECLARE(updater::HashInfo, 0x0e3eece5u);
OXA_SER_DECLARE(storage::IndexFileInfo, 0xc2ee9a59u);
OXA_SER_DECLARE(storage::IndexDirectoryInfo, 0x89f9fb04u);
