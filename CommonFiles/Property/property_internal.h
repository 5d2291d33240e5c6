// Steps of the property tree that the stream reader needs beyond the public interface.
// Not for other libraries.
#pragma once

#include <cstdint>

#include "CommonFiles/Property/property.h"

namespace property_internal {

// A block from the installed allocator (null when none is installed or it fails).
void* Allocate(std::uint32_t size);
// Gives a block back to the installed liberator; null is ignored.
void Release(void* block);
// Appends an item with no value to a string or byte-block array: a null string, or a
// block of length 0 without bytes. 1 on success, 0 when room cannot be made.
int AppendEmptyItem(Property* prop);

}  // namespace property_internal
