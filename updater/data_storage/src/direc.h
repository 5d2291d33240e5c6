// One entry of an ISO 9660 image tree: a file or a directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oxa/iio.h"
#include "oxa/rtl/iobject.h"

namespace iso9660 {

inline constexpr std::uint32_t kModeDirectory = 0x4000;

struct Direc {
  // For an entry read from an image the decoded record name; for an added entry the text
  // after the last '/' of the path it was added under.
  std::string name;
  // For a file added from disk: the disk path its data is read from when the image is written.
  std::string source_path;
  // Content held in memory (file added from memory); emptied once written.
  std::vector<std::uint8_t> data;
  // Content source (file added from an object); released once written.
  oxa::objptr_t<oxa::IIO> source;
  // First sector of the data (file) or of the records (directory); 0 while not in the image.
  std::uint32_t extent = 0;
  // The sector the writer's layout gives a file.
  std::uint32_t new_extent = 0;
  // Length in bytes; for a directory the length of its records area.
  std::uint32_t size = 0;
  // The directory's number in the path table, given by the writer.
  std::uint32_t directory_number = 0;
  // POSIX st_mode form; only kModeDirectory is consulted.
  std::uint32_t mode = 0;
  std::int64_t access_time = 0;
  std::int64_t change_time = 0;
  // The recording date of the entry's directory record.
  std::int64_t modification_time = 0;
  // Fixes a file's place in the data area when the image is written.
  std::uint32_t order = 0;
  // Owned children, kept in name order when added (a directory read keeps record order).
  std::vector<std::unique_ptr<Direc>> children;

  bool IsDirectory() const noexcept { return (mode & kModeDirectory) != 0; }
};

}  // namespace iso9660
