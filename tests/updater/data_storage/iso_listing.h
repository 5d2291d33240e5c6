// The names that a model's listing gives for a directory, for the ISO code's tests.
#pragma once

#include <string>
#include <vector>

#include "iso9660.h"

namespace iso9660::testing {

inline std::vector<std::string> ListNames(const cIso9660& iso, const char* path, bool directories) {
  std::vector<std::string> names;
  char name[256];
  std::uint32_t size = 0;
  auto* handle = iso.FindFirst(path, directories, name, sizeof name, &size);
  if (handle == nullptr) return names;
  do names.push_back(name);
  while (iso.FindNext(handle, name, sizeof name, &size));
  iso.FindClose(handle);
  return names;
}

}  // namespace iso9660::testing
