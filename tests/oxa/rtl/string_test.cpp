#include "oxa/rtl/string.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "counting_allocator.h"
#include "support/message_of.h"

namespace {

using oxa::string16_t;
using oxa::string8_t;
using oxa::test::MessageOf;
using oxa_test::CountingAllocator;

template <class S>
std::basic_string<typename S::value_type> Std(const S& s) {
  return {s.data(), s.size()};
}

// Appending one character at a time: the inline buffer holds 15 narrow characters or 7
// UTF-16 units, then every step doubles the capacity and allocates capacity + 1 characters.
template <class S>
void CheckGrowthByOne(std::uint32_t inline_capacity) {
  CountingAllocator alloc;
  {
    S s(&alloc);
    EXPECT_EQ(s.capacity(), inline_capacity);
    std::uint32_t expected_capacity = inline_capacity;
    std::vector<std::uint32_t> expected_sizes;
    for (std::uint32_t i = 0; i < 200; ++i) {
      s.push_back(static_cast<typename S::value_type>('a' + i % 26));
      if (i + 1 > expected_capacity) {
        expected_capacity *= 2;
        expected_sizes.push_back((expected_capacity + 1) * sizeof(typename S::value_type));
      }
      ASSERT_EQ(s.capacity(), expected_capacity) << "after " << i + 1 << " characters";
      ASSERT_EQ(s.data()[s.size()], 0);
    }
    EXPECT_EQ(alloc.sizes, expected_sizes);
    EXPECT_EQ(alloc.outstanding(), 1u);
    EXPECT_EQ(alloc.frees, alloc.allocations - 1);
  }
  EXPECT_EQ(alloc.outstanding(), 0u);
  EXPECT_EQ(alloc.foreign_frees, 0);
  EXPECT_EQ(alloc.refs, 0u);
}

TEST(FrameworkString, InlineBufferThenDoublingGrowth) {
  CheckGrowthByOne<string8_t>(15);
  CheckGrowthByOne<string16_t>(7);

  // The boundary cases: 15 narrow characters need no allocation, the 16th gives 30.
  CountingAllocator alloc;
  string8_t narrow(&alloc);
  narrow.append("123456789012345");
  EXPECT_EQ(alloc.allocations, 0);
  EXPECT_TRUE(narrow.is_inline());
  narrow.push_back('6');
  EXPECT_EQ(narrow.capacity(), 30u);
  EXPECT_EQ(alloc.sizes, std::vector<std::uint32_t>{31});

  string16_t wide(u"1234567", &alloc);
  EXPECT_TRUE(wide.is_inline());
  wide.push_back(u'8');
  EXPECT_EQ(wide.capacity(), 14u);
  EXPECT_EQ(alloc.sizes.back(), 15u * 2);
}

TEST(FrameworkString, GrowthTakesTheLargerOfDoubleAndNeeded) {
  string8_t s("abc");
  s.append(std::string(100, 'x').c_str());  // needed 103 > 2 x 15
  EXPECT_EQ(s.capacity(), 103u);
  s.append("y");  // 2 x 103 > 104
  EXPECT_EQ(s.capacity(), 206u);
  EXPECT_EQ(s.size(), 104u);
}

TEST(FrameworkString, AppendingOwnCharactersSurvivesReallocation) {
  struct Case {
    const char* start;
    std::uint32_t from, count;
  };
  const Case cases[] = {
      {"0123456789abcde", 3, 10},  // inline -> heap
      {"0123456789abcdefghijklmnopqrstu", 5, 20},  // heap -> bigger heap
      {"0123456789abcde", 0, 15},  // the whole text
      {"abc", 1, 2},  // no reallocation
  };
  for (const Case& c : cases) {
    CountingAllocator alloc;
    {
      string8_t s(c.start, &alloc);
      std::string expected(c.start);
      expected += expected.substr(c.from, c.count);
      s.append_by_traits(s.data() + c.from, c.count);
      EXPECT_EQ(Std(s), expected) << c.start;
      EXPECT_LE(alloc.outstanding(), 1u);
    }
    EXPECT_EQ(alloc.outstanding(), 0u);
  }

  string16_t w(u"0123456");
  w.append(w.data() + 1, 5);
  EXPECT_EQ(Std(w), u"012345612345");
}

TEST(FrameworkString, InsertAndResizeExtraAt) {
  string8_t s("hello world");
  s.insert(5, ",", 1);
  EXPECT_EQ(Std(s), "hello, world");
  s.insert(0, s.data() + 7, 5);  // source inside the string
  EXPECT_EQ(Std(s), "worldhello, world");
  s.insert(s.size(), "!", 1);
  EXPECT_EQ(Std(s), "worldhello, world!");
  EXPECT_EQ(MessageOf<std::out_of_range>([&] { s.insert(s.size() + 1, "x", 1); }),
            "oxa::basic_string_t::insert");
  EXPECT_EQ(MessageOf<std::length_error>([&] { s.insert(0, "x", 0xFFFFFFF0u); }), "oxa::basic_string_t::insert");

  // keep 2, skip 1: "ab" stays, "def" moves up by 2, positions 2 to 4 are the caller's.
  for (const char* start : {"abcdef", "abcdefghijklmno"}) {  // in place and reallocating
    string8_t t(start);
    const std::string before(start);
    t.resize_extra_at(nullptr, 2, 2, 1);
    ASSERT_EQ(t.size(), before.size() + 2);
    EXPECT_EQ(std::string(t.data(), 2), "ab");
    EXPECT_EQ(std::string(t.data() + 5), before.substr(3));
    EXPECT_EQ(t.data()[t.size()], '\0');
  }
}

TEST(FrameworkString, CompareIsUnsignedThenByLength) {
  struct Case {
    const char* a;
    std::uint32_t pos, count;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"abc", 0, 3, "abc", 0},   {"abc", 0, 3, "abd", -1},    {"abd", 0, 3, "abc", 1},
      {"ab", 0, 2, "abc", -1},   {"abc", 0, 3, "ab", 1},      {"abc", 3, 5, "", 0},
      {"abc", 3, 5, "a", -1},    {"xabc", 1, 2, "ab", 0},     {"\xff", 0, 1, "\x01", 1},
      {"abc", 1, 100, "bc", 0},
  };
  for (const Case& c : cases) {
    string8_t s(c.a);
    EXPECT_EQ(s.compare(c.pos, c.count, c.b, static_cast<std::uint32_t>(std::strlen(c.b))), c.expected)
        << c.a << " @" << c.pos << " vs " << c.b;
  }
  string16_t high(u"\xd800");
  EXPECT_EQ(high.compare(u"\x0041"), 1);
  EXPECT_EQ(MessageOf<std::out_of_range>([] { string8_t("abc").compare(4, 1, "a", 1); }),
            "oxa::basic_string_t::compare");
}

TEST(FrameworkString, AssignmentAndAllocators) {
  CountingAllocator a, b;
  {
    string8_t target("a fairly long text on the heap", &a);
    const int allocations = a.allocations;
    string8_t same("short", &a);
    target = same;  // same allocator: copied into the existing storage
    EXPECT_EQ(Std(target), "short");
    EXPECT_EQ(a.allocations, allocations);

    string8_t other("another text long enough for heap", &b);
    target = other;  // different allocator: the target takes the source's
    EXPECT_EQ(target.get_allocator(), &b);
    EXPECT_EQ(Std(target), Std(other));
    EXPECT_EQ(a.outstanding(), 0u);  // the old storage went back to a
    EXPECT_EQ(b.outstanding(), 2u);

    string8_t copy(target);
    EXPECT_EQ(copy.get_allocator(), &b);
    target = target;  // self-assignment changes nothing
    EXPECT_EQ(Std(target), Std(other));

    string8_t inline_text("tiny", &a);
    copy.swap(inline_text);
    EXPECT_EQ(Std(copy), "tiny");
    EXPECT_EQ(copy.get_allocator(), &a);
    EXPECT_TRUE(copy.is_inline());
    EXPECT_EQ(Std(inline_text), Std(other));
    EXPECT_EQ(inline_text.get_allocator(), &b);

    string8_t moved(std::move(inline_text));
    EXPECT_EQ(Std(moved), Std(other));
    EXPECT_TRUE(inline_text.empty());
  }
  EXPECT_EQ(a.refs, 0u);
  EXPECT_EQ(b.refs, 0u);
  EXPECT_EQ(a.outstanding() + b.outstanding(), 0u);
  EXPECT_EQ(a.foreign_frees + b.foreign_frees, 0);
}

TEST(FrameworkString, LimitsThrowLengthError) {
  EXPECT_EQ(MessageOf<std::length_error>([] { string8_t s("x", 0xFFFFFFFFu); }), "oxa::basic_string_t constructor");
  EXPECT_EQ(MessageOf<std::length_error>([] { string16_t s(u"x", 0x80000000u); }),
            "oxa::basic_string_t constructor");
  EXPECT_EQ(MessageOf<std::length_error>([] { string16_t s(0x80000000u, u'x'); }),
            "oxa::basic_string_t fill constructor");

  string8_t narrow("0123456789");
  EXPECT_EQ(MessageOf<std::length_error>([&] { narrow.reserve_extra(nullptr, 0xFFFFFFFEu - 10); }),
            "oxa::basic_string_t::reserve_extra()");
  EXPECT_EQ(MessageOf<std::length_error>([&] { narrow.resize_extra_at(nullptr, 0xFFFFFFFEu - 10, 0); }),
            "oxa::basic_string_t::resize_extra_at");
  string16_t wide(u"0123456789");
  EXPECT_EQ(MessageOf<std::length_error>([&] { wide.reserve_extra(nullptr, 0x7FFFFFFFu - 10); }),
            "oxa::basic_string_t::reserve_extra()");
  EXPECT_EQ(Std(narrow), "0123456789");
}

TEST(FrameworkString, AllocationFailureKeepsTheText) {
  CountingAllocator alloc;
  string8_t s("0123456789", &alloc);
  alloc.refuse = true;
  EXPECT_THROW(s.append("abcdefghij"), std::bad_alloc);
  EXPECT_EQ(Std(s), "0123456789");
  EXPECT_EQ(s.data()[s.size()], '\0');
}

TEST(FrameworkString, EditingHelpers) {
  string8_t s("hello world");
  EXPECT_EQ(s.find('o'), 4u);
  EXPECT_EQ(s.rfind('o'), 7u);
  EXPECT_EQ(s.find("world"), 6u);
  EXPECT_EQ(s.find("xyz"), string8_t::npos);
  EXPECT_EQ(Std(s.substr(6)), "world");
  s.erase(5, 6);
  EXPECT_EQ(Std(s), "hello");
  s.replace(0, 1, "J", 1);
  EXPECT_EQ(Std(s), "Jello");
  s.resize(7, '!');
  EXPECT_EQ(Std(s), "Jello!!");
  s.resize(2);
  EXPECT_EQ(Std(s), "Je");
  EXPECT_TRUE(s == "Je");
  EXPECT_TRUE(string8_t("a") < string8_t("b"));
}

}  // namespace
