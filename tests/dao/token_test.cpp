#include "dao/token.h"

#include <cstddef>

#include <gtest/gtest.h>

#include "crypto/impl/access_token.h"
#include "crypto/impl/locked_arena.h"

namespace {

using vlt::crypto::Buffer;
using vlt::crypto::LockedArena;

Buffer Bytes(std::size_t size) {
    Buffer bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    return bytes;
}

// The token keeps exactly the bytes it was made from, whatever their length, and hands out
// copies that live in the locked arena and are independent of each other and of the token.
TEST(Token, HandsOutIndependentArenaCopiesOfItsBytes) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, vlt::crypto::sqlite::kAccessTokenSize,
                                   std::size_t{5000}}) {
        Buffer source = Bytes(size);
        const auto token = vlt::dao::CreateToken(source);
        source.assign(size, 0);  // the token holds its own copy

        Buffer first = token->GetValue();
        const Buffer second = token->GetValue();
        ASSERT_EQ(first, Bytes(size)) << size;
        ASSERT_EQ(second, Bytes(size)) << size;
        if (size == 0) {
            continue;
        }
        EXPECT_NE(first.data(), second.data());
        EXPECT_GE(LockedArena::Instance().BlockSize(first.data()), size);
        EXPECT_GE(LockedArena::Instance().BlockSize(second.data()), size);

        first[0] ^= 0xFF;  // a caller's change reaches neither the token nor another copy
        EXPECT_EQ(token->GetValue(), Bytes(size));
        EXPECT_EQ(second, Bytes(size));
    }
}

}  // namespace
