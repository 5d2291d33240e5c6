#include "oxa/rtl/text_conversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "counting_allocator.h"

namespace {

using oxa::string16_t;
using oxa::string8_t;
using oxa::text::MbCharConverter;
using oxa::text::Utf16CharConverter;
using oxa::text::Utf8CharConverter;
using Utf8ToUtf16 = oxa::detail::ConvertToContainer<Utf8CharConverter, Utf16CharConverter>;
using Utf16ToUtf8 = oxa::detail::ConvertToContainer<Utf16CharConverter, Utf8CharConverter>;
using MbToUtf16 = oxa::detail::ConvertToContainer<MbCharConverter, Utf16CharConverter>;
using Utf16ToMb = oxa::detail::ConvertToContainer<Utf16CharConverter, MbCharConverter>;

constexpr oxa::result_t kInvalid = oxa::eInvalidArgument;  // 0x80000046

oxa::types::range_t<const char*> Bytes(const std::string& s) { return {s.data(), s.data() + s.size()}; }
oxa::types::range_t<const char16_t*> Units(const std::u16string& s) { return {s.data(), s.data() + s.size()}; }
std::u16string Std(const string16_t& s) { return {s.data(), s.size()}; }
std::string Std(const string8_t& s) { return {s.data(), s.size()}; }

// The hosts run under C.UTF-8; the multibyte conversions follow the process's locale.
class TextConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, previous_.c_str()); }

 private:
  std::string previous_;
};

struct DecodeCase {
  std::string utf8;
  oxa::result_t result;
  std::u16string utf16;
};

// The same vectors hold for the locale-free UTF-8 decoder and for the multibyte decoder
// under C.UTF-8, except where the rows below say otherwise.
const DecodeCase kDecodeCases[] = {
    {"", 0, u""},
    {"A", 0, u"A"},
    {std::string("a\0b", 3), 0, std::u16string(u"a\0b", 3)},  // a zero byte is one zero unit
    {"\xC3\xA9", 0, u"\u00E9"},
    {"\xDF\xBF", 0, u"\u07FF"},
    {"\xE2\x82\xAC", 0, u"\u20AC"},
    {"\xEF\xBF\xBF", 0, u"\uFFFF"},
    {"\xF0\x9F\x98\x80", 0, {0xD83D, 0xDE00}},  // U+1F600
    {"\xF0\x90\x80\x80", 0, {0xD800, 0xDC00}},  // U+10000
    {"\xF4\x8F\xBF\xBF", 0, {0xDBFF, 0xDFFF}},  // U+10FFFF
    {"\xF4\x90\x80\x80", kInvalid, u""},        // U+110000
    {"\xF8\x88\x80\x80\x80", kInvalid, u""},    // lead byte 0xF8
    {"\xFF", kInvalid, u""},
    {"\x80", kInvalid, u""},                // a following byte as lead
    {"\xC3", kInvalid, u""},                // cut short
    {"ab\xE2\x82", kInvalid, u""},          // cut short at the end
    {"\xF0\x9F\x98", kInvalid, u""},        // cut short
    {"\xC3\x41", kInvalid, u""},            // following byte not 10xxxxxx
    {"\xC0\xAF", kInvalid, u""},            // overlong "/"
    {"\xC0\x80", kInvalid, u""},            // overlong zero
    {"\xE0\x80\xAF", kInvalid, u""},        // overlong "/"
};

TEST_F(TextConversion, Utf8ToUtf16Vectors) {
  for (const DecodeCase& c : kDecodeCases) {
    string16_t out(u"keep");
    EXPECT_EQ(Utf8ToUtf16::Do(Bytes(c.utf8), out, 0), c.result) << ::testing::PrintToString(c.utf8);
    EXPECT_EQ(Std(out), c.result == 0 ? c.utf16 : u"keep") << ::testing::PrintToString(c.utf8);
  }
  // An encoded lone surrogate decodes to its unit, so that the UTF-16 to UTF-8 form of a
  // lone surrogate comes back unchanged.
  string16_t out;
  ASSERT_EQ(Utf8ToUtf16::Do(Bytes("\xED\xA0\x80"), out, 0), 0);
  EXPECT_EQ(Std(out), std::u16string(1, char16_t(0xD800)));
}

TEST_F(TextConversion, MultibyteToUtf16Vectors) {
  for (const DecodeCase& c : kDecodeCases) {
    string16_t out(u"keep");
    EXPECT_EQ(MbToUtf16::Do(Bytes(c.utf8), out, 0), c.result) << ::testing::PrintToString(c.utf8);
    EXPECT_EQ(Std(out), c.result == 0 ? c.utf16 : u"keep") << ::testing::PrintToString(c.utf8);
  }
  // The C library refuses encoded surrogates.
  string16_t out;
  EXPECT_EQ(MbToUtf16::Do(Bytes("\xED\xA0\x80"), out, 0), kInvalid);
}

TEST_F(TextConversion, Utf16ToUtf8AndMultibyteVectors) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
    bool multibyte_ok;  // lone surrogates have no multibyte form
  };
  const Case cases[] = {
      {u"", "", true},
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3), true},
      {u"\u0080", "\xC2\x80", true},
      {u"\u07FF", "\xDF\xBF", true},
      {u"\u0800", "\xE0\xA0\x80", true},
      {u"\uFFFF", "\xEF\xBF\xBF", true},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", true},
      {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF", true},
      {{0xD800}, "\xED\xA0\x80", false},                         // lone high surrogate
      {{0xD800, u'A'}, "\xED\xA0\x80" "A", false},               // high not followed by low
      {{0xDC00, 0xD800}, "\xED\xB0\x80\xED\xA0\x80", false},     // low before high
      {{u'x', 0xDFFF}, "x\xED\xBF\xBF", false},                  // lone low surrogate
  };
  for (const Case& c : cases) {
    string8_t utf8;
    EXPECT_EQ(Utf16ToUtf8::Do(Units(c.utf16), utf8, 0), 0);
    EXPECT_EQ(Std(utf8), c.utf8) << ::testing::PrintToString(c.utf8);

    string8_t mb("keep");
    const oxa::result_t r = Utf16ToMb::Do(Units(c.utf16), mb, 0);
    if (c.multibyte_ok) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(Std(mb), c.utf8);
    } else {
      EXPECT_EQ(r, kInvalid) << ::testing::PrintToString(c.utf8);
      EXPECT_EQ(Std(mb), "keep");
    }
  }
}

TEST_F(TextConversion, TargetIsResizedToIndexPlusCount) {
  struct Case {
    std::u16string start;
    std::size_t index;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"abc", 0, u"xy"},
      {u"abc", 1, u"axy"},
      {u"abcdef", 2, u"abxy"},  // shortened
      {u"abc", 3, u"abcxy"},
      {u"abc", 5, std::u16string(u"abc\0\0xy", 7)},  // new room zero-filled
  };
  for (const Case& c : cases) {
    string16_t out(c.start.data(), static_cast<std::uint32_t>(c.start.size()));
    ASSERT_EQ(Utf8ToUtf16::Do(Bytes("xy"), out, c.index), 0);
    EXPECT_EQ(Std(out), c.expected);
    EXPECT_EQ(out.data()[out.size()], 0);
  }
}

TEST_F(TextConversion, TargetThatCannotGrowGivesOutOfMemory) {
  oxa_test::CountingAllocator alloc;
  string16_t wide(u"abc", &alloc);
  string8_t narrow("abc", &alloc);
  alloc.refuse = true;
  const std::string long_text(40, 'x');
  const std::u16string long_units(40, u'x');
  EXPECT_EQ(Utf8ToUtf16::Do(Bytes(long_text), wide, 0), oxa::eOutOfMemory);
  EXPECT_EQ(MbToUtf16::Do(Bytes(long_text), wide, 0), oxa::eOutOfMemory);
  EXPECT_EQ(Utf16ToUtf8::Do(Units(long_units), narrow, 1), oxa::eOutOfMemory);
  EXPECT_EQ(Utf16ToMb::Do(Units(long_units), narrow, 1), oxa::eOutOfMemory);
  EXPECT_EQ(Std(wide), u"abc");
  EXPECT_EQ(Std(narrow), "abc");
}

TEST_F(TextConversion, DecodeCharLengths) {
  struct Case {
    std::string bytes;
    std::uint32_t length;
    std::uint32_t code_point;
  };
  const Case cases[] = {
      {"A", 1, 0x41},           {"\xC3\xA9", 2, 0xE9},     {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, 0x1F600}, {"\xF8", 0, 0},     {"\xE2\x82", 0, 0},
      {"\xC3\xA9rest", 2, 0xE9},
  };
  for (const Case& c : cases) {
    std::uint32_t cp = 0;
    EXPECT_EQ(Utf8CharConverter::DecodeChar(c.bytes.data(), c.bytes.data() + c.bytes.size(), &cp), c.length)
        << ::testing::PrintToString(c.bytes);
    if (c.length) {
      EXPECT_EQ(cp, c.code_point);
    }
  }
}

TEST_F(TextConversion, Utf32ToUtf16Buffer) {
  struct Case {
    std::u32string text;
    std::size_t buffer_size;
    std::size_t index;
    oxa::result_t result;
    std::u16string written;  // from index, terminator included
  };
  const Case cases[] = {
      {U"A\U0001F600", 4, 0, 0, {u'A', 0xD83D, 0xDE00, 0}},
      {U"A\U0001F600", 3, 0, oxa::eOutOfMemory, u""},  // no room for the terminator
      {U"ab", 5, 2, 0, std::u16string(u"ab\0", 3)},
      {U"ab", 4, 2, oxa::eOutOfMemory, u""},
      {U"", 1, 0, 0, std::u16string(1, u'\0')},
      {U"\U0010FFFF", 3, 0, 0, {0xDBFF, 0xDFFF, 0}},
      {std::u32string(1, char32_t(0xD800)), 2, 0, 0, {0xD800, 0}},  // unchecked surrogate value
      {std::u32string(1, char32_t(0x110000)), 8, 0, kInvalid, u""},
  };
  for (const Case& c : cases) {
    std::vector<char16_t> buffer(c.buffer_size, u'#');
    const oxa::result_t r = oxa::text::ConvertUtf32ToUtf16Buffer(
        oxa::types::range_t<const char32_t*>(c.text.data(), c.text.data() + c.text.size()),
        oxa::types::range_t<char16_t*>(buffer.data(), buffer.data() + buffer.size()), c.index);
    EXPECT_EQ(r, c.result);
    if (r == 0) {
      EXPECT_EQ(std::u16string(buffer.begin() + c.index, buffer.begin() + c.index + c.written.size()), c.written);
    } else {
      EXPECT_EQ(std::u16string(buffer.begin(), buffer.end()), std::u16string(c.buffer_size, u'#'));
    }
  }

  const wchar_t wide[] = L"x\U0001F600";
  char16_t out[8];
  EXPECT_EQ(oxa::text::ConvertUtf32ToUtf16(oxa::types::range_t<const wchar_t*>(wide, wide + 2),
                                           oxa::types::range_t<char16_t*>(out, out + 8), 0),
            0);
  EXPECT_EQ(std::u16string(out), (std::u16string{u'x', 0xD83D, 0xDE00}));
}

TEST_F(TextConversion, LiteralIsConvertedOnceForAllThreads) {
  static const oxa::text::Utf16Literal kText(L"Cannot get system time \U0001F600");
  std::vector<const char16_t*> seen(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { seen[i] = kText.c_str(); });
  for (auto& t : threads) t.join();
  for (const char16_t* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(std::u16string(seen[0]), u"Cannot get system time \U0001F600");
}

TEST_F(TextConversion, CastThrowsBadCast) {
  using oxa::text::Cast;
  EXPECT_EQ(Std(Cast<string16_t>(static_cast<const char*>(nullptr))), u"");
  EXPECT_EQ(Std(Cast<string16_t>("\xF0\x9F\x98\x80")), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(Std(Cast<string16_t>(std::string("caf\xC3\xA9"))), u"caf\u00E9");
  EXPECT_THROW(Cast<string16_t>("bad \xFF byte"), std::bad_cast);
  EXPECT_THROW(Cast<string16_t>(std::string("\xC3")), std::bad_cast);

  EXPECT_EQ(Cast<std::string>(string16_t(u"\U0001F600")), "\xF0\x9F\x98\x80");
  EXPECT_THROW(Cast<std::string>(string16_t(std::u16string_view(u"\xD800", 1))), std::bad_cast);

  // Wide strings of 32-bit code points: pairs are joined, other units taken by value.
  const char16_t units[] = {u'a', 0xD83D, 0xDE00, 0xDC00, 0};
  EXPECT_EQ(Cast<std::wstring>(string16_t(units)), (std::wstring{L'a', wchar_t(0x1F600), wchar_t(0xDC00)}));
  EXPECT_EQ(Std(Cast<string16_t>(std::wstring(L"\U0001F600"))), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_THROW(Cast<string16_t>(std::wstring(1, wchar_t(0x110000))), std::bad_cast);
  EXPECT_EQ(Cast<std::string>(std::wstring(L"\u00E9")), "\xC3\xA9");

  // The two-argument spellings callers use.
  using oxa::text::u16string;
  EXPECT_EQ((Cast<std::string, u16string>(string16_t(u"\u00E9"))), "\xC3\xA9");
  EXPECT_EQ(Std(Cast<u16string, std::string>(std::string("\xC3\xA9"))), u"\u00E9");
  EXPECT_EQ(Std(Cast<u16string, const char*>("x")), u"x");

  // Narrow to narrow copies bytes unchanged, whatever they are.
  EXPECT_EQ(Std(Cast<string8_t>(std::string("\xFF\xFE"))), "\xFF\xFE");

  string8_t utf8;
  EXPECT_EQ((oxa::text::ConvertEx<Utf16CharConverter, Utf8CharConverter>(string16_t(u"\u20AC"), utf8)), 0);
  EXPECT_EQ(Std(utf8), "\xE2\x82\xAC");
  string16_t back;
  EXPECT_EQ(oxa::text::Convert("\xE2\x82\xAC", back), 0);
  EXPECT_EQ(Std(back), u"\u20AC");
}

}  // namespace
