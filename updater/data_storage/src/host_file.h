// Opening a file of the host file system as a buffered C stream, for the image code's
// extraction to disk.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace iso9660 {

// Opens path (UTF-8) with the open(2) flags and permissions, attaches a C stream with the
// mode text and gives it full buffering of 65536 bytes. Raises IOException when the open
// or the attaching fails (the descriptor is then closed).
std::FILE* OpenHostFile(const std::string& path, int flags, mode_t permissions, const char* mode);

}  // namespace iso9660
