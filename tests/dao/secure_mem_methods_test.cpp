// The engine's page-locked allocator.

#include <cstring>

#include <gtest/gtest.h>

#include "dao/secure_mem_methods.h"

namespace {

using namespace vlt::crypto::sqlite;

TEST(SecureMemMethods, SizesAreRoundedToEightBytes) {
    EXPECT_EQ(SecureRoundup(17), 24);
    EXPECT_EQ(SecureRoundup(16), 16);
    EXPECT_EQ(SecureRoundup(0), 0);
    void* block = SecureMalloc(13);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(SecureSize(block), 16);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    EXPECT_EQ(SecureSize(nullptr), 0);
    SecureFree(block);
    SecureFree(nullptr);
}

TEST(SecureMemMethods, ReallocationKeepsTheContent) {
    char* block = static_cast<char*>(SecureMalloc(24));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "twenty-three characters", 24);
    char* grown = static_cast<char*>(SecureRealloc(block, 4096));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "twenty-three characters");
    EXPECT_EQ(SecureSize(grown), 4096);
    char* shrunk = static_cast<char*>(SecureRealloc(grown, 8));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::memcmp(shrunk, "twenty-t", 8), 0);
    SecureFree(shrunk);
}

}  // namespace
