// Byte streams (oxa::IIO) over texts in memory, for the storages that read and write
// documents through a stream: a JSON or XML document written into a string, or read from
// one.
//
// Both streams keep a 64-bit position that starts at 0 and answer QueryInterface for 0
// and oxa::IIO. Read copies from the position up to the end of the text, advances the
// position and reports the count (0 at or past the end). Seek moves from the start (0), the
// position (1) or the end (2); another origin, or a target before the start, gives
// 0x80000046 and keeps the position. A position past the end is allowed. Flush does
// nothing. Neither stream takes a lock: one user at a time.
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/iservice_locator.h"
#include "oxa/rtl/string.h"

namespace oxa::memory_io {

// A read-write stream over text, which the caller keeps alive while the stream lives.
// Write stores at the position and grows the text, with zero bytes over any gap, when it
// ends past the end; SetSize resizes the text (zero bytes when it grows). A text that
// cannot grow gives 0x80000041 and stays as it was. *io receives the only reference; a
// failure to make the stream is traced through the locator (may be null) with
// "Exception during object construction: " and its code returned.
result_t CreateMemoryIO(IServiceLocator* locator, string8_t& text, IIO** io) noexcept;

// A read-only stream over the size bytes at data, which the caller keeps alive and
// unchanged while the stream lives (nothing is copied). Write and SetSize give 0x80000042.
result_t CreateMemoryIOStorageReadOnly(IServiceLocator* locator, const char* data, std::uint64_t size,
                                       IIO** io) noexcept;

}  // namespace oxa::memory_io
