// What the IO objects of an ISO image storage need of the storage that made them.
#pragma once

#include "iso9660.h"
#include "oxa/rtl/iobject.h"

namespace storage {

// A file's absolute byte range inside the image file, for clients that read the image
// file themselves.
namespace detail {

class IContainedFile : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xa498871au);

  // begin: offset of the file's first byte; end: one past its last byte. Always 0.
  virtual oxa::result_t GetRange(std::uint64_t* begin, std::uint64_t* end) = 0;

 protected:
  ~IContainedFile() = default;
};

// The storage as its IO objects see it: a counted object holding the image model, whose
// image file ReadIO reads and to which WriteIO adds its file. Never queried by id; the IO
// objects hold it as a counted reference so that the storage and its open image file live
// as long as any of them.
class IIsoImageOwner : public oxa::IObject {
 public:
  virtual iso9660::cIso9660& IsoImage() noexcept = 0;

 protected:
  ~IIsoImageOwner() = default;
};

}  // namespace detail

}  // namespace storage
