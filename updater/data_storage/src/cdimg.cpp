#include "cdimg.h"

#include <ctime>

#include "iso9660_exceptions.h"
#include "iso9660_names.h"

namespace iso9660 {

Cdimg::VolumeInfo::VolumeInfo() {
  root.mode = kModeDirectory;
  root.modification_time = std::time(nullptr);
}

Cdimg::Cdimg() = default;
Cdimg::~Cdimg() = default;

void Cdimg::Seek(std::uint32_t position) {
  if (Buffered()) throw IOException();
  position_ = position;
}

void Cdimg::SeekSector(std::uint32_t sector) { Seek((sector & 0x00FFFFFFu) * kSectorSize); }

void Cdimg::Read(void* buffer, std::uint32_t n) {
  if (Buffered()) throw IOException();
  if (ReadAt(position_, buffer, n) != n) throw IOException();
  position_ += n;
}

void Cdimg::ReadSectors(std::uint32_t sector, void* buffer, std::uint32_t n) {
  SeekSector(sector);
  Read(buffer, n);
}

}  // namespace iso9660
