// A value written by the binary serializer and read back by the serialization id in its
// bytes: the two halves of a round trip, with the serializer's answers checked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/ibinary_serializer.h"

namespace oxa::test {

// The bytes of object as described by d; the buffer is taken from allocator and freed.
inline std::vector<std::uint8_t> ToBinary(IBinarySerializer* binary, IAllocator* allocator, const void* object,
                                          const SerObjDescriptor* d) {
    void* buffer = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(binary->Serialize(object, d, allocator, &buffer, &size), sOk);
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size);
    allocator->Free(buffer);
    return out;
}

// A new value read from bytes whose type the serializer finds by its id; every byte is used.
inline anydescrptr_holder_t FromBinary(IBinarySerializer* binary, const std::vector<std::uint8_t>& bytes) {
    const types::range_t<const std::uint8_t*> input(bytes.data(), bytes.data() + bytes.size());
    anydescrptr_holder_t holder;
    std::uint32_t consumed = 0;
    EXPECT_EQ(binary->DeserializeEx(&input, &holder, &consumed, 0), sOk);
    EXPECT_EQ(consumed, bytes.size());
    return holder;
}

}  // namespace oxa::test
