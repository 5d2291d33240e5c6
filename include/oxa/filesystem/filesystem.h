// File-system operations of the framework: file information, removal and creation of a
// directory path. Paths are zero-terminated UTF-16; results are framework result codes
// (see oxa/posix/filesystem.h for the conversions and the errno mapping).
#pragma once

#include <cstdint>

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace oxa::filesystem {

// What GetFileInfo reports of a file. Times are UTC timestamps (100-ns units since
// 1601-01-01) of whole seconds.
struct FileInfo {
  std::uint64_t size = 0;
  std::int64_t changeTime = 0;
  std::int64_t lastWriteTime = 0;
  std::int64_t lastAccessTime = 0;
  std::uint32_t mode = 0;  // st_mode, zero-extended
};

// lstat of the path into info (a symbolic link describes itself). On failure info is left
// untouched. A time before 1601 throws oxa::datetime::TimeSystemError (0x80000046, "Invalid
// utc timestamp for posix platform").
result_t GetFileInfo(const char16_t* path, FileInfo& info);
inline result_t GetFileInfo(const string16_t& path, FileInfo& info) { return GetFileInfo(path.c_str(), info); }

// unlink.
result_t RemoveFile(const char16_t* path) noexcept;
inline result_t RemoveFile(const string16_t& path) noexcept { return RemoveFile(path.c_str()); }

// Creates the directory and every missing parent. 0 when the path is (or becomes) a
// directory or a symbolic link to one; 0x80010109 when it exists as something else; the
// failure of a status query or of a creation otherwise. A directory made meanwhile by
// another process counts as success.
result_t CreateDirectoryPath(const char16_t* path) noexcept;
inline result_t CreateDirectoryPath(const string16_t& path) noexcept { return CreateDirectoryPath(path.c_str()); }

}  // namespace oxa::filesystem
