// Database files of the services module are readable and writable by their owner only:
// a missing file is created with mode 0600 before SQLite opens it, and SQLite gives its
// "-wal" and "-shm" files the mode of the database file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace ostrin {

// Creates path (0600) when it does not exist; an existing file is left as it is. Any
// failure is left to SQLite's own open, which reports it.
inline void CreateOwnerOnlyFile(const std::string& path) noexcept {
  if (path.empty()) return;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace ostrin
