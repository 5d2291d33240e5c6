// A new file of an ISO image, collected in memory: Flush adds it to the storage's image
// model as a file entry with the order number that the storage gave it when it was opened;
// the bytes reach the image file when the storage is committed. After a successful Flush
// the object is sealed: every operation but Read answers 0x80000045 "Can't work with
// flushed IO". Files are limited to 4 GiB - 1.
//
// Created as oxa::Object<storage::WriteIO, oxa::SimpleObjectFactory> and initialised with
// Init before it is handed out. Answers oxa::IIO (ids 0 and 0x0000000a). Takes no lock: one
// thread at a time. No operation throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "iso_storage_owner.h"
#include "oxa/iio.h"
#include "oxa/rtl/object.h"

namespace storage {

class WriteIO : public oxa::IIO, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IIO>;

  WriteIO() = default;
  ~WriteIO();

  // path: the file's path inside the image, normalised by the storage (UTF-8, relative,
  // '/' as separator). Holds a reference to owner (releasing an earlier one). A null path
  // or owner gives 0x80000046, an empty path 0x8000006a "IO not initialized".
  oxa::result_t Init(const char* path, detail::IIsoImageOwner* owner, std::int32_t order) noexcept;

  // Not available: 0x80000043.
  oxa::result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override;
  // Overwrites at the position and extends the file past its end.
  oxa::result_t Write(const void* data, std::uint32_t size, std::uint32_t* written) override;
  // A target before the start or past the end gives 0x8000006a and keeps the position.
  oxa::result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) override;
  oxa::result_t GetPosition(std::uint64_t* position) override;
  oxa::result_t GetSize(std::uint64_t* size) override;
  // Cuts the file or extends it with zero bytes; the position moves back to a shorter end.
  // A size of 4 GiB or more gives 0x80000065.
  oxa::result_t SetSize(std::uint64_t size) override;
  // Adds the file to the image model; 0x8000004b when the name exists there already (the
  // object then stays open with its data).
  oxa::result_t Flush() override;

 private:
  void CheckState() const;
  void CheckPosition(std::uint64_t offset) const;

  bool flushed_ = false;
  std::uint64_t position_ = 0;
  std::string path_;
  std::int32_t order_ = 0;
  std::vector<std::uint8_t> data_;
  oxa::objptr_t<detail::IIsoImageOwner> owner_;
};

}  // namespace storage
