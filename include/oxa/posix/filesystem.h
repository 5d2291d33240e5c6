// Status queries and directory creation over POSIX calls, taking UTF-16 paths.
//
// Every path is converted to UTF-8 (whatever the process's locale) just before the system
// call. Failures come back as the mapped errno of the call (the file variant of the table,
// without the lock-only row); an errno of 0 after a failure counts as success. Nothing
// here throws.
#pragma once

#include <sys/stat.h>

#include <string>

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace oxa::posix::filesystem {

// The UTF-8 form of a zero-terminated UTF-16 path into out. 0, 0x80000046 for a null path,
// 0x80000041 when out cannot grow.
result_t ToUtf8Path(const char16_t* path, std::string& out) noexcept;
// The UTF-16 form of a UTF-8 name. 0, 0x80000046 for bytes that are not UTF-8, 0x80000041.
result_t FromUtf8Name(const char* name, string16_t& out) noexcept;

// lstat: a symbolic link is described, not followed.
result_t LStat(const char16_t* path, struct stat* out) noexcept;
inline result_t LStat(const string16_t& path, struct stat* out) noexcept { return LStat(path.c_str(), out); }

// stat: links are followed.
result_t GetStat(const char16_t* path, struct stat* out) noexcept;
inline result_t GetStat(const string16_t& path, struct stat* out) noexcept { return GetStat(path.c_str(), out); }

// mkdir with mode 0777 before the umask.
result_t CreateDirectory(const char16_t* path) noexcept;
inline result_t CreateDirectory(const string16_t& path) noexcept { return CreateDirectory(path.c_str()); }

}  // namespace oxa::posix::filesystem
