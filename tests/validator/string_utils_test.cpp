#include "validator/string_utils.h"

#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using vlt::validator::DefaultStringUtilsImpl;

struct Case {
    std::string text;
    bool expected;
};

void ExpectAll(const char* check, bool (DefaultStringUtilsImpl::*op)(const std::string&),
               const std::vector<Case>& cases) {
    DefaultStringUtilsImpl utils;
    for (const Case& c : cases) EXPECT_EQ((utils.*op)(c.text), c.expected) << check << " of \"" << c.text << "\"";
}

TEST(StringUtilsTest, IntegerPairs) {
    ExpectAll("IsIntegerPair", &DefaultStringUtilsImpl::IsIntegerPair,
              {
                  {"12|2015", true},
                  {"-1|-1", true},
                  {"0|0", true},
                  {"1234567890|-1234567890", true},
                  {"12|", false},
                  {"|12", false},
                  {"12/2015", false},
                  {"1 2|3", false},
                  {"12345678901|1", false},
                  {"1|12345678901", false},
                  {"--1|1", false},
                  {"-|1", false},
                  {"1|2|3", false},
                  {"1|2 ", false},
                  {"+1|2", false},
                  {"", false},
              });
}

TEST(StringUtilsTest, EmailLikeTexts) {
    const std::string at255 = "@" + std::string(254, 'a');
    ExpectAll("IsEmail", &DefaultStringUtilsImpl::IsEmail,
              {
                  {"", false},
                  {"@", true},
                  {"user@example.com", true},
                  {"no-at-sign", false},
                  {at255, true},
                  {at255 + "a", false},
                  {std::string(256, '@'), false},
              });
}

TEST(StringUtilsTest, AllowedCharacters) {
    ExpectAll("HasAllowedCharacters", &DefaultStringUtilsImpl::HasAllowedCharacters,
              {
                  {"a+b=c", true},
                  {"+49 (0) 30-123/456", true},
                  {"%<>*()[]{}^.,\"':; ~@#$&|", true},
                  {"under_score 0123456789", true},
                  {"a!b", false},
                  {"a?b", false},
                  {"a\\b", false},
                  {"a`b", false},
                  {"a\tb", false},
                  {"a\nb", false},
                  {"\xc3\xa4", false},
                  {"", false},
              });
}

TEST(StringUtilsTest, Urls) {
    ExpectAll("IsUrl", &DefaultStringUtilsImpl::IsUrl,
              {
                  {"www.example.com", true},
                  {"https://example.com", true},
                  {"http:/example.com", true},
                  {"my-scheme://my-host.example/path?q=1#x", true},
                  {"example.com/any thing", true},
                  {"a.b", true},
                  {"https://example", false},
                  {"example", false},
                  {"", false},
                  {".com", false},
                  {"example.", false},
                  {"example.-com", false},
                  {"https:///example.com", false},
                  {"://example.com", false},
                  {"https://example.com\n", false},
                  {"example.com/a\rb", false},
              });
}

TEST(StringUtilsTest, LongInputsAreCheckedInOnePass) {
    // Texts a backtracking matcher would choke on; the answers must still be right.
    DefaultStringUtilsImpl utils;
    const std::string label(200000, 'a');
    EXPECT_TRUE(utils.IsUrl(label + "." + label));
    EXPECT_FALSE(utils.IsUrl(label + "!"));
    EXPECT_FALSE(utils.IsUrl("x://" + std::string(200000, '-')));
    EXPECT_TRUE(utils.HasAllowedCharacters(std::string(200000, '.')));
    EXPECT_FALSE(utils.HasAllowedCharacters(std::string(200000, '.') + "!"));
    EXPECT_FALSE(utils.IsIntegerPair(std::string(200000, '1') + "|1"));
}

TEST(StringUtilsTest, CapitalizeWords) {
    DefaultStringUtilsImpl utils;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hello world", "Hello World"},
        {"my  shop\tnow\nhere", "My  Shop\tNow\nHere"},
        {"already Upper", "Already Upper"},
        {"a-b c.d", "A-b C.d"},
        {"9lives _x", "9lives _x"},
        {"", ""},
        {" lead", " Lead"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(utils.CapitalizeWords(text), expected) << text;
}

class FixedUtils : public vlt::validator::IStringUtils {
public:
    std::string CapitalizeWords(const std::string& text) override { return text; }
    bool IsIntegerPair(const std::string&) override { return true; }
    bool IsEmail(const std::string&) override { return true; }
    bool HasAllowedCharacters(const std::string&) override { return true; }
    bool IsUrl(const std::string&) override { return true; }
};

TEST(StringUtilsTest, InstalledUtilitiesReplaceTheDefaultUntilRemoved) {
    using namespace vlt::validator;
    ASSERT_FALSE(GetCustomStringUtils());
    const boost::shared_ptr<IStringUtils> byDefault = GetStringUtils();
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(GetStringUtils(), byDefault);

    const auto own = boost::make_shared<FixedUtils>();
    SetStringUtils(own);
    EXPECT_EQ(GetStringUtils(), own);
    EXPECT_EQ(GetCustomStringUtils(), own);

    SetStringUtils(boost::shared_ptr<IStringUtils>());
    EXPECT_FALSE(GetCustomStringUtils());
    EXPECT_EQ(GetStringUtils(), byDefault);
}

}  // namespace
