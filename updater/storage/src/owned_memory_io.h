// A read-only IO object over its own copy of a byte vector: the form in which the
// compression service hands out expanded and compressed files.
//
// Read copies from the position and advances it (count 0 at or past the end). Seek counts
// from the position (origin 1), the end (2) or the start (0 and any other origin); a
// target before the start becomes 0 and a target past the end is kept; it always
// succeeds. Write and SetSize give 0x80000042; Flush does nothing. One reader at a time;
// the reference count is atomic.
#pragma once

#include "oxa/iio.h"
#include "oxa/iservice_locator.h"
#include "updater/storage/src/updstream.h"

namespace storage {

// *io receives the only reference to a new IO over a copy of bytes (made with bytes'
// allocator). A failure to make it is traced through the locator (may be null) and its
// code returned.
oxa::result_t CreateOwnedMemoryIO(oxa::IServiceLocator* locator, const ByteVector& bytes, oxa::IIO** io) noexcept;

}  // namespace storage
