// Steps that every storage node implementation shares: the name buffer protocol and the
// formatting of a value through a caller's IStoredValueFormatter.
#pragma once

#include <cstdint>
#include <string>

#include "oxa/iallocator.h"
#include "oxa/istored_value_formatter.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/variant.h"

namespace oxa::services {

// The name buffer protocol of IStorage: a null buffer asks for length + 1; a size of 0
// writes nothing; a size below length + 1 gives 0x80000044; otherwise the name and a zero
// are copied and *size becomes the length.
result_t CopyNameToBuffer(const char* name, std::size_t length, char* buffer, std::uint32_t* size) noexcept;

// The text that formatter gives for value: first into a 255-byte buffer, and when that is
// too small (0x80000044) once more into a buffer of the size asked for, taken from
// allocator. Any failure (of the formatter or the allocation) gives 0x8000004b.
result_t FormatWithFormatter(IStoredValueFormatter* formatter, const types::variant_t& value,
                             IAllocator* allocator, std::string& text);

}  // namespace oxa::services
