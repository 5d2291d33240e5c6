// Read access to one file of an ISO image: a window [begin, end) of absolute byte offsets
// inside the image file. Reads go straight to the image file; nothing is copied or cached.
//
// Created as oxa::Object<storage::ReadIO, oxa::SimpleObjectFactory> and initialised with
// Init before it is handed out. Answers oxa::IIO (ids 0 and 0x0000000a) and
// storage::detail::IContainedFile (0xa498871a). Takes no lock: one thread per object; reads
// of several ReadIO objects of one image may run at once (the image file serialises each
// positioned read). No operation throws.
#pragma once

#include <cstdint>

#include "iso_storage_owner.h"
#include "oxa/iio.h"
#include "oxa/rtl/object.h"

namespace storage {

class ReadIO : public oxa::IIO, public detail::IContainedFile, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IIO, detail::IContainedFile>;

  ReadIO() = default;
  ~ReadIO();

  // Holds a reference to owner (releasing an earlier one), keeps the window and moves to
  // its start.
  oxa::result_t Init(std::uint64_t begin, std::uint64_t end, detail::IIsoImageOwner* owner) noexcept;

  // Reads up to size bytes, fewer at the end of the window; 0 bytes at the end.
  oxa::result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override;
  // Not available: 0x80000043.
  oxa::result_t Write(const void* data, std::uint32_t size, std::uint32_t* written) override;
  // A target outside the window gives 0x8000006a and keeps the position; position (may be
  // null) receives the position relative to the file.
  oxa::result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) override;
  oxa::result_t GetPosition(std::uint64_t* position) override;
  oxa::result_t GetSize(std::uint64_t* size) override;
  // Not available: 0x80000043.
  oxa::result_t SetSize(std::uint64_t size) override;
  oxa::result_t Flush() override;

  oxa::result_t GetRange(std::uint64_t* begin, std::uint64_t* end) override;

 private:
  void CheckPosition(std::uint64_t offset) const;

  std::uint64_t begin_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t end_ = 0;
  oxa::objptr_t<detail::IIsoImageOwner> owner_;
};

}  // namespace storage
