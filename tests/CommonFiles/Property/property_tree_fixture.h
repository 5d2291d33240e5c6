// Installs a counting allocator for the property tree around each test: every block
// handed out must be given back, and an allocation can be made to fail on purpose.
#pragma once

#include "CommonFiles/Property/property.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace property_test {

inline long g_live_blocks = 0;
inline long g_allocations_left = -1;  // -1: never fail

inline void* CountingAlloc(std::uint32_t size) {
  if (g_allocations_left == 0) return nullptr;
  if (g_allocations_left > 0) --g_allocations_left;
  ++g_live_blocks;
  return std::malloc(size == 0 ? 1 : size);
}

inline void CountingFree(void* block) {
  if (block == nullptr) return;
  --g_live_blocks;
  std::free(block);
}

class PropertyTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_live_blocks = 0;
    g_allocations_left = -1;
    ASSERT_EQ(DATA_Init_Library(CountingAlloc, CountingFree), 1);
  }
  void TearDown() override {
    EXPECT_EQ(g_live_blocks, 0) << "blocks not given back";
    EXPECT_EQ(DATA_Deinit_Library(), 1);
  }
};

// Values of one-, two- and four-byte kinds travel in the pointer argument.
inline const void* V(std::uintptr_t value) { return reinterpret_cast<const void*>(value); }

inline std::uint32_t Id(std::uint32_t type, std::uint32_t number, bool array = false) {
  return (array ? PROP_ARRAY_FLAG : 0) | (type << PROP_TYPE_SHIFT) | number;
}

}  // namespace property_test
