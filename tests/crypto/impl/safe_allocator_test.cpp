#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "crypto/impl/buffer.h"
#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/locked_arena.h"

namespace vlt::crypto {
namespace {

bool AllZero(const unsigned char* bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

bool RefuseLock(void*, std::size_t) {
    return false;
}

bool AcceptLock(void*, std::size_t) {
    return true;
}

// Arena blocks stay mapped after they are freed, so a test may look at the bytes a released
// container held.
TEST(SafeAllocator, ReleasedBufferLeavesOnlyZeros) {
    const unsigned char* storage = nullptr;
    std::size_t capacity = 0;
    {
        Buffer secret(40, 0xA5);
        secret.resize(10);  // shrinking keeps the bytes beyond the size until release
        storage = secret.data();
        capacity = secret.capacity();
        ASSERT_GE(LockedArena::Instance().BlockSize(storage), capacity);
    }
    EXPECT_TRUE(AllZero(storage, capacity));
}

TEST(SafeAllocator, GrowthWipesTheOldBlock) {
    SafeString8_t password;
    password.reserve(8);
    password.assign({'h', 'u', 'n', 't', 'e', 'r', '2', '!'});
    const auto* oldStorage = reinterpret_cast<const unsigned char*>(password.data());
    for (char c : std::string("-and-more-text-that-forces-a-new-block")) password.push_back(c);
    ASSERT_NE(reinterpret_cast<const unsigned char*>(password.data()), oldStorage);
    EXPECT_EQ(std::string(password.begin(), password.begin() + 8), "hunter2!");
    EXPECT_TRUE(AllZero(oldStorage, 8));
}

TEST(LockedArena, ReusesFreedSpaceAndKeepsBlocksApart) {
    LockedArena arena(&AcceptLock, 4096);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 64; ++i) {
        auto* block = static_cast<unsigned char*>(arena.Allocate(48));
        std::memset(block, i + 1, 48);
        blocks.push_back(block);
    }
    // No two live blocks overlap: each still holds its own fill.
    for (int i = 0; i < 64; ++i) {
        EXPECT_TRUE(std::all_of(blocks[i], blocks[i] + 48, [i](unsigned char b) { return b == i + 1; })) << i;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % LockedArena::kAlignment, 0u);
    }
    // Freeing every other block and then neighbours coalesces the space: a block twice the
    // size fits where two small ones were.
    for (int i = 0; i < 64; ++i) arena.Deallocate(blocks[i]);
    auto* big = arena.Allocate(1000);
    EXPECT_EQ(arena.BlockSize(big), 1008u);
    EXPECT_TRUE(arena.IsLocked(big));
    arena.Deallocate(big);
    EXPECT_EQ(arena.BlockSize(big), 0u);
}

TEST(LockedArena, LargeBlocksGetTheirOwnMappingAndAreWiped) {
    LockedArena arena(&AcceptLock, 4096);
    auto* large = static_cast<unsigned char*>(arena.Allocate(3000));
    std::memset(large, 0x5A, 3000);
    auto* small = static_cast<unsigned char*>(arena.Allocate(16));
    std::memset(small, 0x11, 16);
    EXPECT_GE(arena.BlockSize(large), 3000u);
    arena.Deallocate(large);  // wiped and unmapped; the small block is untouched
    EXPECT_TRUE(std::all_of(small, small + 16, [](unsigned char b) { return b == 0x11; }));
    arena.Deallocate(small);
    EXPECT_TRUE(AllZero(small, 16));
}

TEST(LockedArena, RefusedLockFallsBackToUnlockedMemoryAndNotesIt) {
    LockedArena arena(&RefuseLock, 4096);
    EXPECT_FALSE(arena.LockingRefused());
    auto* block = static_cast<unsigned char*>(arena.Allocate(64));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(arena.LockingRefused());
    EXPECT_FALSE(arena.IsLocked(block));
    std::memset(block, 0xEE, 64);
    arena.Deallocate(block);
    // Still wiped although never locked.
    EXPECT_TRUE(AllZero(block, 64));
}

TEST(LockedArena, ProcessArenaLocksWhenTheSystemAllows) {
    Buffer key(32, 1);
    // Under a tight RLIMIT_MEMLOCK the process arena falls back; both states are valid, but
    // they must agree with each other.
    EXPECT_EQ(LockedArena::Instance().IsLocked(key.data()), !LockedArena::Instance().LockingRefused());
}

// Secrets are made and released on several threads at once (the synchronizer has its own):
// blocks never overlap and the shared provider needs no lock.
TEST(LockedArena, ThreadsShareTheArenaAndTheProvider) {
    const auto hmac = GetHMACProvider();
    const Buffer expected = hmac->CalculateHmacByPlainTextKey(Buffer(32, 1), Buffer(100, 2));
    std::vector<std::thread> threads;
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &faults, &hmac, &expected] {
            std::vector<Buffer> held;
            for (int i = 0; i < 500; ++i) {
                held.emplace_back(static_cast<std::size_t>(1 + (i * 37 + t) % 3000), static_cast<unsigned char>(t));
                if (hmac->CalculateHmacByPlainTextKey(Buffer(32, 1), Buffer(100, 2)) != expected) ++faults[t];
                if (held.size() > 20) held.erase(held.begin());
                for (const Buffer& b : held) {
                    if (std::any_of(b.begin(), b.end(), [t](unsigned char c) { return c != t; })) ++faults[t];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace vlt::crypto
