// A log's "/index.bin" as it arrives from an image on disk: the input is read as the index
// of a read-only indexed storage. Any input must end in a loaded index or a failure code,
// never a read outside the buffer; a loaded footed index keeps the fingerprint of its
// footer, and an index without footer holds only entries without a stored form. A loaded
// index is written again through a writable storage and must read back with as many
// entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/updater/storage/indexed_storage_fakes.h"

namespace {

using storage::IndexedDataStorageImpl;

storage::detail::IDataStorageIndexed* Indexed(storage::IDataStorage* s) {
  void* p = nullptr;
  if (s->QueryInterface(oxa::iid_of<storage::detail::IDataStorageIndexed>, &p) != 0) std::abort();
  auto* indexed = static_cast<storage::detail::IDataStorageIndexed*>(p);
  indexed->Release();
  return indexed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static storage::test::IndexEnvironment env;
  storage::test::MemoryStorage owned;
  owned.File(u"/index.bin").data.assign(reinterpret_cast<const char*>(data), size);
  // Reads come in pieces, as an IO may hand them out.
  owned.File(u"/index.bin").readLimit = 4093;

  storage::IDataStorage* reader = nullptr;
  if (storage::CreateIndexedDataStorage(&env.locator, &owned, IndexedDataStorageImpl::kModeRead, &reader) != 0) {
    if (reader) std::abort();
    return 0;
  }
  const storage::IndexDirectoryInfo* root = nullptr;
  std::uint32_t fingerprint = 0;
  if (Indexed(reader)->GetRootDirectory(&root) != 0 || Indexed(reader)->GetFingerprint(&fingerprint) != 0) std::abort();

  const bool footed = size > 8 && std::string(reinterpret_cast<const char*>(data) + size - 8, 4) == "str0";
  if (footed) {
    const std::uint32_t stored = data[size - 4] | data[size - 3] << 8 | data[size - 2] << 16 |
                                 static_cast<std::uint32_t>(data[size - 1]) << 24;
    if (fingerprint != stored) std::abort();
  } else {
    if (fingerprint != 0) std::abort();
    for (const storage::IndexFileInfo& f : root->files)
      if (f.format != storage::kIndexFormatUnknown) std::abort();
  }

  // Names go to the owned storage's Open as "/" and their last segment.
  for (const storage::IndexFileInfo& f : root->files) {
    oxa::IIO* io = nullptr;
    if (reader->Open(f.name, storage::IDataStorage::kOpenRead, &io) == 0 && io) io->Release();
  }

  // Every entry again, as removals, through a writable storage; it reads back whole.
  storage::test::MemoryStorage copy;
  storage::IDataStorage* writer = nullptr;
  if (storage::CreateIndexedDataStorage(&env.locator, &copy, IndexedDataStorageImpl::kModeWrite, &writer) != 0)
    std::abort();
  void* p = nullptr;
  writer->QueryInterface(oxa::iid_of<updater::IDataStorageUpdateable>, &p);
  auto* updateable = static_cast<updater::IDataStorageUpdateable*>(p);
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < root->files.size(); ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j) seen = root->files[j].name == root->files[i].name;
    if (!seen) ++distinct;
    if (updateable->RemoveFile(root->files[i].name) != 0) std::abort();
  }
  if (updateable->Commit() != 0) std::abort();
  updateable->Release();
  writer->Release();
  reader->Release();

  storage::IDataStorage* again = nullptr;
  if (storage::CreateIndexedDataStorage(&env.locator, &copy, IndexedDataStorageImpl::kModeRead, &again) != 0)
    std::abort();
  if (Indexed(again)->GetRootDirectory(&root) != 0 || root->files.size() != distinct) std::abort();
  again->Release();
  return 0;
}
