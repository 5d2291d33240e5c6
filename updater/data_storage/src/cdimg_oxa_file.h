// The image file of an ISO image storage: the Cdimg file operations over a POSIX file
// descriptor. Positioned reads and writes hold a recursive mutex for their seek-and-transfer
// pair, so that several readers of one image can read at once.
#pragma once

#include <cstdint>
#include <mutex>

#include "cdimg.h"
#include "oxa/posix/file.h"
#include "oxa/rtl/string.h"

namespace storage {

class CdimgOxaFile final : public iso9660::Cdimg {
 public:
  // Access modes of Open.
  static constexpr std::uint16_t kAccessRead = 0;
  static constexpr std::uint16_t kAccessReadWrite = 1;

  CdimgOxaFile() = default;
  ~CdimgOxaFile() override = default;

  // Opens the file at path (UTF-16) for reading (access 0) or reading and writing (1);
  // create makes or truncates it, otherwise an existing file is opened unchanged and a
  // missing one is created empty. New files are private to the user (mode 0600). Another
  // access mode raises oxa::SystemException 0x80000046 "Invalid AccessMode argument"; a
  // failing open raises oxa::SystemException "Failed to open file" with the open's code.
  // flag is kept and has no effect.
  void Open(const oxa::string16_t& path, std::uint16_t access, bool create, bool flag);

  // Failures raise oxa::ResultCodeException with the errno-mapped code.
  std::uint32_t ReadAt(std::uint32_t offset, void* buffer, std::uint32_t size) override;
  std::uint32_t WriteAt(std::uint32_t offset, const void* data, std::uint32_t size) override;
  void SetFileSize(std::uint32_t size) override;
  // The low 32 bits of the file's size.
  std::uint32_t GetFileSize() override;
  void SyncFile() override;

 private:
  oxa::posix::File file_;
  std::recursive_mutex lock_;
  bool flag_ = false;
};

}  // namespace storage
