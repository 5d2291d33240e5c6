// Enumeration of one directory's entries.
#pragma once

#include <dirent.h>

#include <string>

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace oxa::posix {

class DirectoryIterator {
 public:
  DirectoryIterator() noexcept = default;
  ~DirectoryIterator() { Close(); }
  DirectoryIterator(const DirectoryIterator&) = delete;
  DirectoryIterator& operator=(const DirectoryIterator&) = delete;

  // Opens the directory (an empty path means the current directory) and reads its first
  // entry. 0 with an entry at hand; 0x8000004c when the directory has no entry at all; the
  // mapped errno of opendir or readdir otherwise (a missing directory gives 0x80010102).
  // The directory is closed again on every failure. On success Path() ends in "/".
  result_t Open(const char16_t* path) noexcept;
  result_t Open(const string16_t& path) noexcept { return Open(path.c_str()); }

  // Moves to the next entry: 0 when one was read, 1 at the end, the mapped errno of a
  // failure. Entries come in the platform's order, "." and ".." included.
  result_t ReadNext() noexcept;

  // The current entry's name (UTF-8, zero-terminated); valid after a successful Open or a
  // ReadNext that returned 0.
  const char* Name() const noexcept { return m_entry ? m_entry->d_name : ""; }
  // The directory's UTF-8 path with its final "/".
  const std::string& Path() const noexcept { return m_path; }

 private:
  void Close() noexcept;

  std::string m_path;
  DIR* m_dir = nullptr;
  dirent* m_entry = nullptr;
};

}  // namespace oxa::posix
