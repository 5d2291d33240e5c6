// Files of the storage factories: the path of a named storage, creation of the storages
// root, and removal of a storage file with its "-wal" and "-shm" companions.
#pragma once

#include <cstdint>

#include "oxa/itracer.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace data_storage {

// The file recorded by the exceptions of the storage factories.
inline constexpr const char* kFactorySourceFile = "key_value_storage/source/key_value_storage/key_value_storage_factory";
inline constexpr const char16_t* kStorageExtension = u".kvdb";

// root, "/" unless the root is empty or ends in "/", the name, ".kvdb".
oxa::string16_t StoragePath(const oxa::string16_t& root, const oxa::string16_t& name);

// Creates path and its missing parents, each new folder readable by its owner only (0700).
// 0 when the path exists (whatever it is) or was made, also by another process meanwhile;
// otherwise the first failure of a status query or creation.
oxa::result_t CreateDirectories(const oxa::string16_t& path) noexcept;

// Removes the storage file, then its "-wal" and "-shm" files. 0x8000004c (traced at 700
// as "Delete failed ... not found") when the file is absent; other failures throw
// CheckResultFailedException (line: removeLine for the file itself).
oxa::result_t DeleteStorageFile(oxa::ITracer* tracer, const oxa::string16_t& path, std::int32_t removeLine);

}  // namespace data_storage
