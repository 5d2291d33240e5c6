#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "dao/search_matching.h"
#include "dao/search_types.h"

namespace vlt::dao {
namespace {

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kCase = SearchOptions::CaseInsensitive;
constexpr std::uint32_t kWhole = SearchOptions::WholeValue;
constexpr std::uint32_t kBoth = SearchOptions::CaseInsensitive | SearchOptions::WholeValue;
// Bits that do not concern matching change nothing.
constexpr std::uint32_t kOthers = SearchOptions::IncludeSecrets | SearchOptions::SkipDeleted |
                                  SearchOptions::SkipApplicationPaths | 0xFFFFFF00u;

struct Case {
    const char* value;
    const char* text;
    bool none;
    bool caseInsensitive;
    bool wholeValue;
    bool both;
};

// Each value against each option set: none, CaseInsensitive, WholeValue, both.
const Case kCases[] = {
    {"Example Bank", "Bank", true, true, false, false},
    {"Example Bank", "bank", false, true, false, false},
    {"Example Bank", "BANK", false, true, false, false},
    {"Example Bank", "Example Bank", true, true, true, true},
    {"Example Bank", "example bank", false, true, false, true},
    {"Example Bank", "Example Bank!", false, false, false, false},
    {"Example Bank", "ample", true, true, false, false},
    {"Example Bank", "Bank Ex", false, false, false, false},  // runs must be contiguous
    {"mail", "MAIL", false, true, false, true},
    {"mailbox", "MAIL", false, true, false, false},
    {"aaab", "aab", true, true, false, false},  // a partial run followed by the real one
    // Empty texts and values never match.
    {"Example", "", false, false, false, false},
    {"", "x", false, false, false, false},
    {"", "", false, false, false, false},
    // UTF-8: multi-byte sequences compare byte for byte, only ASCII letters fold.
    {"Caf\xC3\xA9 M\xC3\xBCller", "\xC3\xA9 M", true, true, false, false},
    {"Caf\xC3\xA9 M\xC3\xBCller", "CAF\xC3\xA9", false, true, false, false},
    {"Caf\xC3\xA9", "caf\xC3\x89", false, false, false, false},  // e-acute vs E-acute: not folded
    {"\xC3\xA9", "\xC3\xA9", true, true, true, true},
    {"\xC3\xA9", "\xC3", true, true, false, false},  // a lead byte alone is a byte run too
    {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD1\x80\xD0\xB8", true, true, false, false},
    {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x9C\xAC", true, true, false, false},
    {"\xF0\x9F\x94\x91 key", "\xF0\x9F\x94\x91 KEY", false, true, false, true},
    // Bytes that differ only in bit 0x20 outside the letters are not folded.
    {"[x]", "{X}", false, false, false, false},
    {"@", "`", false, false, false, false},
};

TEST(SearchMatchingTest, OptionsTimesTexts) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("value '") + c.value + "', text '" + c.text + "'");
        EXPECT_EQ(Matches(c.value, c.text, kNone), c.none);
        EXPECT_EQ(Matches(c.value, c.text, kCase), c.caseInsensitive);
        EXPECT_EQ(Matches(c.value, c.text, kWhole), c.wholeValue);
        EXPECT_EQ(Matches(c.value, c.text, kBoth), c.both);
        EXPECT_EQ(Matches(c.value, c.text, kOthers), c.none);
        EXPECT_EQ(Matches(c.value, c.text, kOthers | kBoth), c.both);
    }
}

TEST(SearchMatchingTest, ZeroBytesAreCompared) {
    const std::string value("a\0b", 3);
    EXPECT_TRUE(Matches(value, std::string("\0b", 2), kNone));
    EXPECT_FALSE(Matches(value, std::string("\0c", 2), kCase));
    EXPECT_TRUE(Matches(value, value, kBoth));
}

// A character-type facet of a single-byte locale that also folds the Latin-1 letters
// (0xE0-0xFE to 0xC0-0xDE, but 0xF7), as an ISO-8859-1 locale does.
class Latin1Ctype : public std::ctype<char> {
protected:
    char do_toupper(char c) const override {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) {
            return static_cast<char>(byte - 0x20);
        }
        return std::ctype<char>::do_toupper(c);
    }
    const char* do_toupper(char* begin, const char* end) const override {
        for (; begin != end; ++begin) {
            *begin = do_toupper(*begin);
        }
        return end;
    }
};

// Whatever locale the process makes global, only the ASCII letters fold: a single-byte
// locale would otherwise fold bytes of UTF-8 sequences and let other characters match.
TEST(SearchMatchingTest, AGlobalLocaleOfTheProcessDoesNotChangeTheFolding) {
    const std::locale latin1(std::locale::classic(), new Latin1Ctype);
    ASSERT_EQ(std::toupper('\xE9', latin1), '\xC9');
    const std::locale previous = std::locale::global(latin1);
    // U+65E5 is E6 97 A5 and U+0197 is C6 97: Latin-1 would fold the lead byte E6 to C6
    // and find the one character in the other.
    const bool folded = Matches("\xE6\x97\xA5", "\xC6\x97", SearchOptions::CaseInsensitive);
    const bool ascii = Matches("ABC", "abc", SearchOptions::CaseInsensitive);
    std::locale::global(previous);
    EXPECT_FALSE(folded);
    EXPECT_TRUE(ascii);
}

}  // namespace
}  // namespace vlt::dao
