#include "oxa/rtl/vector.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "counting_allocator.h"
#include "oxa/rtl/string.h"
#include "support/message_of.h"

namespace {

using oxa::types::vector_t;
using oxa::test::MessageOf;
using oxa_test::CountingAllocator;

TEST(FrameworkVector, EmptyVectorOwnsNothing) {
  vector_t<int> v;
  EXPECT_EQ(v.begin(), nullptr);
  EXPECT_EQ(v.end(), nullptr);
  EXPECT_EQ(v.capacity(), 0u);
  CountingAllocator alloc;
  { vector_t<int> sized(0u, &alloc); }
  EXPECT_EQ(alloc.allocations, 0);
}

TEST(FrameworkVector, GrowthIsTwiceTheSizeOrTheSizeNeeded) {
  CountingAllocator alloc;
  {
    vector_t<std::uint32_t> v(&alloc);
    std::vector<std::uint32_t> capacities;
    for (std::uint32_t i = 0; i < 20; ++i) {
      v.push_back(i);
      if (capacities.empty() || capacities.back() != v.capacity()) capacities.push_back(v.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{1, 2, 4, 8, 16, 32}));
    EXPECT_EQ(alloc.sizes.back(), 32u * 4);

    v.append(100u, 7u);  // size 20 + 100 > 2 x 20
    EXPECT_EQ(v.capacity(), 120u);
    EXPECT_EQ(v.size(), 120u);
    v.reserve(500);
    EXPECT_EQ(v.capacity(), 500u);
    v.resize(10);
    v.append(1u, 1u);  // fits: no allocation
    EXPECT_EQ(v.capacity(), 500u);

    // Growth is based on the size, not the capacity.
    vector_t<std::uint32_t> w(&alloc);
    w.reserve(4);
    w.resize(3);
    w.append(2u, 0u);
    EXPECT_EQ(w.capacity(), 6u);  // max(2 x 3, 5)
    EXPECT_EQ(alloc.outstanding(), 2u);
  }
  EXPECT_EQ(alloc.outstanding(), 0u);
  EXPECT_EQ(alloc.foreign_frees, 0);
  EXPECT_EQ(alloc.refs, 0u);
}

TEST(FrameworkVector, LimitsAndIndexChecks) {
  EXPECT_EQ(vector_t<std::uint32_t>::max_size(), 0x3fffffffu);
  EXPECT_EQ(oxa::types::vector_t<oxa::string16_t>::max_size(), 0xFFFFFFFFu / sizeof(oxa::string16_t));
  vector_t<std::uint32_t> v{1, 2, 3};
  EXPECT_EQ(MessageOf<std::length_error>([&] { v.append(0x3fffffffu, 0u); }), "vector::append");
  EXPECT_EQ(MessageOf<std::length_error>([&] { v.insert(v.begin(), 0x3fffffffu, 0u); }), "vector::insert");
  EXPECT_EQ(MessageOf<std::length_error>([&] { v.reserve(0x40000000u); }), "vector::reserve");
  EXPECT_EQ(MessageOf<std::length_error>([] { vector_t<std::uint32_t> w(0x40000000u); }), "construct");
  EXPECT_EQ(MessageOf<std::out_of_range>([&] { v.at(3); }), "oxa::vector_t::at()");
  EXPECT_EQ(v.at(2), 3u);
  EXPECT_EQ(v.size(), 3u);
}

TEST(FrameworkVector, StringsAreMovedAndDestroyed) {
  CountingAllocator strings;
  CountingAllocator storage;
  {
    vector_t<oxa::string8_t> v(&storage);
    v.resize(2);  // new elements are empty strings
    EXPECT_TRUE(v[0].empty());
    for (int i = 0; i < 10; ++i) v.push_back(oxa::string8_t("a text long enough for the heap", &strings));
    // An element of the vector itself can be appended while it grows.
    v.push_back(v[2]);
    v.append(3u, v[3]);
    EXPECT_EQ(v.size(), 16u);
    EXPECT_EQ(std::string(v[15].c_str()), "a text long enough for the heap");

    v.erase(v.begin(), v.begin() + 5);
    EXPECT_EQ(v.size(), 11u);
    v.insert(v.begin() + 1, oxa::string8_t("inserted"));
    EXPECT_EQ(std::string(v[1].c_str()), "inserted");
    EXPECT_EQ(std::string(v[2].c_str()), "a text long enough for the heap");
    EXPECT_EQ(strings.outstanding(), 11u);

    vector_t<oxa::string8_t> copy(v);
    EXPECT_EQ(copy.get_allocator(), &storage);
    EXPECT_EQ(copy.size(), v.size());
    vector_t<oxa::string8_t> other;
    other.swap(copy);
    EXPECT_EQ(other.get_allocator(), &storage);
    EXPECT_EQ(copy.get_allocator(), nullptr);
    EXPECT_TRUE(copy.empty());
  }
  EXPECT_EQ(strings.outstanding(), 0u);
  EXPECT_EQ(storage.outstanding(), 0u);
  EXPECT_EQ(strings.refs + storage.refs, 0u);
}

TEST(FrameworkVector, ResizeZeroFillsAndKeepsContents) {
  vector_t<std::uint8_t> bytes{1, 2, 3};
  bytes.resize(6);
  EXPECT_EQ(bytes, (vector_t<std::uint8_t>{1, 2, 3, 0, 0, 0}));
  bytes.resize(2);
  EXPECT_EQ(bytes, (vector_t<std::uint8_t>{1, 2}));
  const std::uint8_t more[] = {9, 8};
  bytes.insert(bytes.begin() + 1, more, more + 2);
  EXPECT_EQ(bytes, (vector_t<std::uint8_t>{1, 9, 8, 2}));
  bytes.append(bytes.begin(), bytes.end());  // own elements
  EXPECT_EQ(bytes, (vector_t<std::uint8_t>{1, 9, 8, 2, 1, 9, 8, 2}));
  bytes.assign(bytes.begin() + 1, bytes.begin() + 3);
  EXPECT_EQ(bytes, (vector_t<std::uint8_t>{9, 8}));
}

TEST(FrameworkVector, AllocationFailureKeepsTheElements) {
  CountingAllocator alloc;
  vector_t<int> v(&alloc);
  v.push_back(1);
  alloc.refuse = true;
  EXPECT_THROW(v.push_back(2), std::bad_alloc);
  EXPECT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], 1);
}

}  // namespace
