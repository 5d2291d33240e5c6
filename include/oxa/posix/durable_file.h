// Durable replacement of a whole file.
//
// A file is never rewritten in place: the new content goes to a temporary file beside the
// target (same folder, so that the rename stays on one file system), which is synced,
// renamed over the target, and then the folder is synced so that the rename itself
// survives a crash. Until the rename the target keeps its old content; a failure at any
// step leaves it untouched and removes the temporary file. The new file has mode 0600.
#pragma once

#include <cstddef>

#include "oxa/rtl/result_codes.h"

namespace oxa::posix {

// Replaces the file at the zero-terminated UTF-8 path with size bytes of data. Returns 0,
// 0x80000046 for a null or empty path, or the mapped errno (ResultFromErrno) of the step
// that failed. A failure of the final folder sync is reported although the new content is
// already in place.
result_t ReplaceFileDurably(const char* path, const void* data, std::size_t size) noexcept;

// The same for a zero-terminated UTF-16 path.
result_t ReplaceFileDurably(const char16_t* path, const void* data, std::size_t size) noexcept;

// Forces the data of an open file to the storage device (the full device flush of the
// platform; fsync on Linux), repeating after interruptions. 0 or the mapped errno.
result_t SyncFileToDevice(int fd) noexcept;

// Syncs the folder that holds path (after a rename or removal in it).
result_t SyncFolderOf(const char* path) noexcept;

}  // namespace oxa::posix
