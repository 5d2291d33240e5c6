#include "oxa/rtl/padded_output.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using oxa::stream::format_spec;

std::u16string Std(const oxa::string16_t& s) { return {s.data(), s.size()}; }
std::string Std(const oxa::string8_t& s) { return {s.data(), s.size()}; }

format_spec Spec(std::uint32_t width, std::int32_t adjustment, char32_t fill, std::uint32_t base = 10) {
  format_spec spec;
  spec.width = width;
  spec.adjustment = adjustment;
  spec.fill = fill;
  spec.base = base;
  return spec;
}

TEST(PaddedOutput, AdjustmentPlacesThePadding) {
  struct Case {
    std::uint32_t width;
    std::int32_t adjustment;
    std::u16string prefix, value, expected;
  };
  const Case cases[] = {
      {8, 1, u"", u"1f", u"0000001f"},
      {8, -1, u"", u"1f", u"1f000000"},
      {8, 1, u"0x", u"1f", u"00000x1f"},
      {8, 0, u"0x", u"1f", u"0x00001f"},  // internal: between prefix and value
      {8, -1, u"0x", u"1f", u"0x1f0000"},
      {3, 1, u"0x", u"1f", u"0x1f"},      // wider than the width: no padding
      {0, 1, u"", u"", u""},
  };
  for (const Case& c : cases) {
    oxa::string16_t out(u">");
    const std::uint32_t written = oxa::stream::stream_put_string_impl(
        out, Spec(c.width, c.adjustment, U'0'), c.value.data(), static_cast<std::uint32_t>(c.value.size()),
        c.prefix.data(), static_cast<std::uint32_t>(c.prefix.size()));
    EXPECT_EQ(Std(out), u">" + c.expected);
    EXPECT_EQ(written, c.expected.size());
    EXPECT_EQ(out.data()[out.size()], 0);
  }
}

TEST(PaddedOutput, FillAboveBmpPadsNothingInUtf16) {
  oxa::string16_t out;
  EXPECT_EQ(oxa::stream::stream_put_string_impl(out, Spec(6, 1, U'\U0001F600'), u"ab", 2, nullptr, 0), 2u);
  EXPECT_EQ(Std(out), u"ab");
}

TEST(PaddedOutput, NarrowValuesAndNarrowTargets) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // A narrow value is widened byte by byte; widening stops at the first byte that does
  // not decode alone (here the lead byte of a two-byte sequence).
  oxa::string16_t wide;
  EXPECT_EQ(oxa::stream::stream_put_string_impl(wide, Spec(6, 1, U' '), "ab\xC3\xA9z", 5, u"-", 1), 6u);
  EXPECT_EQ(Std(wide), u"   -ab");

  oxa::string8_t narrow;
  EXPECT_EQ(oxa::stream::stream_put_string_impl(narrow, Spec(5, -1, U'\u00E9'), "ab", 2, "<", 1), 5u + 2u);
  EXPECT_EQ(Std(narrow), "<ab\xC3\xA9\xC3\xA9");

  oxa::string8_t digits;
  oxa::stream::stream_put_unsigned(digits, Spec(8, 1, U'0', 16), 0x1f);
  EXPECT_EQ(Std(digits), "0000001f");
  oxa::string16_t octal;
  oxa::stream::stream_put_unsigned(octal, Spec(0, 1, U' ', 8), 8);
  EXPECT_EQ(Std(octal), u"10");
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
