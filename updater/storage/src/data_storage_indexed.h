// The indexed storage: an index laid over another data storage that it owns. Every file
// put into it is copied into the owned storage and recorded in "/index.bin" (name,
// uncompressed size, digests, deleted mark, stored form). Each log of the updater is one
// indexed storage over an ISO image storage.
//
// "/index.bin": the binary serializer's stream of the root IndexDirectoryInfo (flags 0),
// then the footer: "str0" and the little-endian IndexFingerprint of the stream. Files
// without footer are accepted only when no entry records a stored form.
//
// The index comes from files on disk that other processes wrote, so reading treats it as
// outside input: every length is checked and a damaged index is refused with
// storage::eDataCorrupted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "oxa/iservice_locator.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object_client.h"
#include "oxa/rtl/service_strategy.h"
#include "wyr_tools/idata_storage.h"

namespace storage {

namespace detail {

// The index view of a log: its root record and the fingerprint from its footer.
class IDataStorageIndexed : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xbad56a7au);

  // *root designates the storage's own record, valid while the caller holds the storage.
  virtual oxa::result_t GetRootDirectory(const IndexDirectoryInfo** root) = 0;
  virtual oxa::result_t GetFingerprint(std::uint32_t* fingerprint) = 0;

 protected:
  ~IDataStorageIndexed() = default;
};

}  // namespace detail

// Footer mark of "/index.bin": "str0".
inline constexpr std::uint8_t kIndexFooterMark[4] = {0x73, 0x74, 0x72, 0x30};
inline constexpr std::size_t kIndexFooterSize = 8;

// CRC of the reflected table of 0xEDB88320 with initial value 0 and no final inversion.
std::uint32_t IndexFingerprint(const std::uint8_t* data, std::size_t size) noexcept;

class IndexedDataStorageImpl : public updater::IDataStorageUpdateable,
                               public storage::IDataStorage,
                               public detail::IDataStorageIndexed,
                               public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<updater::IDataStorageUpdateable, storage::IDataStorage,
                                         detail::IDataStorageIndexed>;

  static constexpr std::uint16_t kModeRead = 0;
  static constexpr std::uint16_t kModeWrite = 1;

  explicit IndexedDataStorageImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}
  ~IndexedDataStorageImpl();

  // Mode 1: a new, empty index written to "/index.bin" at Commit. Any other mode: the
  // index is read from "/index.bin" and the storage is read-only.
  oxa::result_t Init(storage::IDataStorage* owned, std::uint16_t mode);

  // updater::IDataStorageUpdateable
  oxa::result_t PutFile(const oxa::string16_t& name, const updater::HashInfo& hash, oxa::IIO* source) override;
  oxa::result_t GetFile(const oxa::string16_t&, updater::HashInfo*, oxa::IIO**) override { return oxa::eNotImplemented; }
  oxa::result_t RemoveFile(const oxa::string16_t& name) override;
  oxa::result_t GetItemsWithHash(const oxa::string16_t&, oxa::types::vector_t<FileHashItem>*) override {
    return oxa::eNotImplemented;
  }
  // Writes the index, flushes it, commits the owned storage; then read-only. After a
  // failure the storage stays writable, so Commit may be called again.
  oxa::result_t Commit() override;
  oxa::result_t Rollback() override { return oxa::eNotImplemented; }
  oxa::result_t Merge() override { return oxa::eNotImplemented; }

  // storage::IDataStorage: reading only; names are flat, "a/b" opens "/b".
  oxa::result_t Open(const oxa::string16_t& name, std::int32_t mode, oxa::IIO** out) override;
  oxa::result_t Reserved() override { return oxa::eNotImplemented; }
  oxa::result_t Remove(const oxa::string16_t&) override { return oxa::eNotImplemented; }
  oxa::result_t GetItems(const oxa::string16_t&, oxa::types::vector_t<FileItem>*) override {
    return oxa::eNotImplemented;
  }
  oxa::result_t GetDirectories(const oxa::string16_t&, oxa::types::vector_t<oxa::string16_t>*) override {
    return oxa::eNotImplemented;
  }

  // detail::IDataStorageIndexed
  oxa::result_t GetRootDirectory(const IndexDirectoryInfo** root) override;
  oxa::result_t GetFingerprint(std::uint32_t* fingerprint) override;

 private:
  void ReadIndex();
  void WriteIndex();

  oxa::objptr_t<storage::IDataStorage> m_owned;
  oxa::objptr_t<oxa::IIO> m_indexWriter;
  IndexDirectoryInfo m_root;
  std::uint32_t m_fingerprint = 0;
};

// Creates an indexed storage over owned (Init with mode) and gives its
// storage::IDataStorage view in *out; a failed Init releases the object.
oxa::result_t CreateIndexedDataStorage(oxa::IServiceLocator* locator, storage::IDataStorage* owned,
                                       std::uint16_t mode, storage::IDataStorage** out) noexcept;

}  // namespace storage
