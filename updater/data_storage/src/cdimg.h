// The image file as the ISO 9660 code sees it: a byte stream with a 32-bit position and
// sector addressing over positioned file operations that a subclass provides, plus the
// per-image state that the reader fills (volume data, the tree root, boot data).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "direc.h"

namespace iso9660 {

class Cdimg {
 public:
  // Bits of flags.
  static constexpr std::uint32_t kFlagJoliet = 0x01;
  static constexpr std::uint32_t kFlagBoot = 0x40;

  struct VolumeInfo {
    VolumeInfo();
    std::string system_id = "Win32";
    std::string volume_id = "RODuvu";
    std::string volume_set_id;
    std::string publisher_id;
    std::string preparer_id;
    std::string application_id;
    std::uint32_t volume_space_size = 0;
    std::string abstract_file_id;
    std::string bibliographic_file_id;
    std::string copyright_file_id;
    std::uint32_t path_table_size = 0;
    std::uint32_t path_table_le_sector = 0;
    std::uint32_t path_table_be_sector = 0;
    Direc root;
  };

  Cdimg();
  virtual ~Cdimg();
  Cdimg(const Cdimg&) = delete;
  Cdimg& operator=(const Cdimg&) = delete;

  // Positioned read; may return fewer bytes than asked.
  virtual std::uint32_t ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size) = 0;
  // Positioned write; returns the bytes written.
  virtual std::uint32_t WriteAt(std::uint32_t offset, const void* data, std::uint32_t size) = 0;
  virtual void SetFileSize(std::uint32_t size) = 0;
  virtual std::uint32_t GetFileSize() = 0;
  virtual void SyncFile() = 0;

  // Stream operations; each raises IOException while a buffered region is being composed.
  void Seek(std::uint32_t position);
  // Seeks to the low 24 bits of the sector number times 2048.
  void SeekSector(std::uint32_t sector);
  std::uint32_t Tell() const noexcept { return position_; }
  // Reads exactly n bytes at the position (IOException on a short read) and advances.
  void Read(void* buffer, std::uint32_t n);
  void ReadSectors(std::uint32_t sector, void* buffer, std::uint32_t n);
  // Buffered mode: appends to the composed region. Direct mode: writes exactly n bytes at
  // the position (IOException on a short write). Both advance the position.
  void Write(const void* data, std::uint32_t n);
  void SetSize(std::uint32_t size);
  void Flush();
  // Composes a region in memory from the sector on; EndBuffered writes it there in one
  // positioned write. Reads, seeks, size changes and syncs are refused meanwhile.
  void BeginBuffered(std::uint32_t sector);
  void EndBuffered();

  // Field writers of the ISO 9660 encodings.
  void WriteFill(std::uint8_t value, std::uint32_t n);
  // Zero bytes up to the next sector boundary.
  void PadToSector();
  void WriteByte(std::uint8_t value);
  // The n (1 to 4) low-order bytes, least significant first.
  void WriteLsb(std::uint32_t value, int n);
  // n = 4: most significant first; n = 2: the low 16 bits, most significant first.
  void WriteMsb(std::uint32_t value, int n);
  // Both-byte order: WriteLsb then WriteMsb.
  void WriteBoth(std::uint32_t value, int n);
  // The text's bytes cut to width, then spaces up to width; null writes width spaces.
  void WriteText(const char* text, std::uint32_t width);
  // The text upper-cased in the current locale, cut and padded with spaces to width.
  void WriteUpperText(const char* text, std::uint32_t width);
  // The text in UCS-2 big-endian, cut to width, then UCS-2 spaces (00 20) up to width; an
  // odd width ends in one 00 byte.
  void WriteUcs2Text(const char* text, std::uint32_t width);
  // 7 bytes, in UTC: years since 1900, month, day, hour, minute, second, offset 0; a time
  // of 0 or less gives seven zero bytes.
  void WriteRecordDate(std::int64_t time);
  // 17 bytes, in UTC: sixteen digits (year 4, month, day, hour, minute, second 2 each,
  // hundredths 00) and an offset byte 0; a time of 0 or less gives sixteen '0' and a 0 byte.
  void WriteVolumeDate(std::int64_t time);

  std::uint32_t flags = 0;
  std::uint32_t primary_sector = 0;
  std::uint32_t joliet_sector = 0;
  std::uint32_t size_sectors = 0;
  std::uint32_t boot_catalog_sector = 0;
  // A separate entry owned here, or a non-owning reference to the tree entry whose data is
  // the boot image.
  std::shared_ptr<Direc> boot;
  std::uint32_t first_file_sector = 0;
  // The boot image size in bytes taken from a loaded catalogue; 0 otherwise.
  std::uint32_t boot_image_size = 0;
  VolumeInfo primary;
  VolumeInfo joliet;
  Direc root;

 protected:
  bool Buffered() const noexcept { return buffered_start_ >= 0; }

  std::uint32_t position_ = 0;
  // -1: direct mode; otherwise the byte offset where the composed region will be written.
  std::int64_t buffered_start_ = -1;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace iso9660
