#include "host_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "iso9660_exceptions.h"

namespace iso9660 {

std::FILE* OpenHostFile(const std::string& path, int flags, mode_t permissions, const char* mode) {
  const int fd = ::open(path.c_str(), flags, permissions);
  if (fd < 0) throw IOException();
  std::FILE* stream = ::fdopen(fd, mode);
  if (stream == nullptr) {
    ::close(fd);
    throw IOException();
  }
  std::setvbuf(stream, nullptr, _IOFBF, 65536);
  return stream;
}

}  // namespace iso9660
