// The generic check of one value against one policy: the order of the checks, the formats
// and the choice of the uniqueness check.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validator/base_entry_validation_strategy.h"
#include "validator/validator_exceptions.h"

namespace {

using vlt::validator::BaseEntryValidationStrategy;
using vlt::validator::FieldPolicy;
using vlt::validator::UniquenessCheck;
namespace result = vlt::validator::validation_result;
namespace format = vlt::validator::field_format;

const UniquenessCheck kUnique = [](const std::string&) { return true; };
const UniquenessCheck kTaken = [](const std::string&) { return false; };

TEST(ValidationModelTest, ChecksRunInOrderAndTheFirstFailureDecides) {
    struct Case {
        const char* what;
        FieldPolicy policy;
        std::string value;
        result::Type expected;
    };
    const std::string twoByte = "\xc3\xa4";  // one character, two bytes
    std::string name128;
    for (int i = 0; i < 128; ++i) name128 += twoByte;
    const std::vector<Case> cases = {
        {"at minimum", {3, 5, format::None, 1}, "abc", result::NotUnique},
        {"at maximum", {3, 5, format::None, 0}, "abcde", result::Valid},
        {"one below minimum", {3, 5, format::None, 0}, "ab", result::TooShort},
        {"one above maximum", {3, 5, format::None, 0}, "abcdef", result::TooLong},
        {"bytes, not characters", {1, 256, format::None, 0}, name128, result::Valid},
        {"one character more", {1, 256, format::None, 0}, name128 + twoByte, result::TooLong},
        {"empty before format and uniqueness", {1, 256, format::Url, 1}, "", result::TooShort},
        {"too long and badly formed", {0, 3, format::IntegerPair, 0}, "abcd", result::TooLong},
        {"badly formed and taken", {0, 99, format::Url, 1}, "nodot", result::InvalidFormat},
        {"formed and taken", {0, 99, format::Url, 1}, "a.b", result::NotUnique},
        {"empty url", {0, 99, format::Url, 0}, "", result::InvalidFormat},
        {"empty integer pair", {0, 99, format::IntegerPair, 0}, "", result::InvalidFormat},
        {"empty e-mail", {0, 99, format::Email, 0}, "", result::InvalidFormat},
        {"empty restricted text", {0, 99, format::RestrictedText, 0}, "", result::InvalidFormat},
        {"e-mail longer than 255", {0, 512, format::Email, 0}, "@" + std::string(255, 'a'), result::InvalidFormat},
        {"file path takes anything", {0, 99, format::FilePath, 0}, "\\\n!?", result::Valid},
        {"none takes anything", {0, 99, format::None, 0}, "\\\n!?", result::Valid},
        {"unknown format, too short", {2, 9, static_cast<format::Type>(6), 0}, "a", result::TooShort},
        {"unknown format, too long", {0, 1, static_cast<format::Type>(6), 0}, "ab", result::TooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseEntryValidationStrategy::Validate(c.policy, c.value, kTaken, kTaken, kTaken), c.expected)
            << c.what;
}

TEST(ValidationModelTest, FormatsOutsideTheKnownOnesAreUnsupported) {
    for (const int value : {6, 7, -1}) {
        const FieldPolicy policy{0, 9, static_cast<format::Type>(value), 0};
        EXPECT_THROW(BaseEntryValidationStrategy::Validate(policy, "abc", kUnique, kUnique, kUnique),
                     vlt::validator::UnsupportedPolicyException)
            << value;
    }
}

TEST(ValidationModelTest, UniquenessSelectsOneOfTheThreeChecks) {
    std::vector<int> called;
    const auto check = [&](int which, bool answer) {
        return UniquenessCheck([&called, which, answer](const std::string& value) {
            EXPECT_EQ(value, "v");
            called.push_back(which);
            return answer;
        });
    };
    const UniquenessCheck first = check(1, true), second = check(2, false), third = check(3, true);
    struct Case {
        std::uint32_t selector;
        bool expected;
        std::vector<int> called;
    };
    for (const Case& c : std::vector<Case>{{0, true, {}}, {1, true, {1}}, {2, false, {2}}, {3, true, {3}}}) {
        called.clear();
        EXPECT_EQ(BaseEntryValidationStrategy::CheckUniqueness({0, 9, format::None, c.selector}, "v", first, second,
                                                               third),
                  c.expected)
            << c.selector;
        EXPECT_EQ(called, c.called) << c.selector;
    }
}

TEST(ValidationModelTest, AMissingOrUnknownUniquenessCheckIsUnsupported) {
    const UniquenessCheck none;
    EXPECT_THROW(BaseEntryValidationStrategy::Validate({0, 9, format::None, 2}, "v", kUnique, none, kUnique),
                 vlt::validator::UnsupportedPolicyException);
    EXPECT_THROW(BaseEntryValidationStrategy::Validate({0, 9, format::None, 4}, "v", kUnique, kUnique, kUnique),
                 vlt::validator::UnsupportedPolicyException);
    // No check selected: the empty ones are never looked at.
    EXPECT_EQ(BaseEntryValidationStrategy::Validate({0, 9, format::None, 0}, "v", none, none, none), result::Valid);
}

TEST(ValidationModelTest, ByteValuesHaveLengthsButNoFormatOrUniqueness) {
    using Bytes = std::vector<unsigned char>;
    const vlt::validator::BytesUniquenessCheck none;
    const FieldPolicy icon{0, 8192, format::None, 0};
    EXPECT_EQ(BaseEntryValidationStrategy::Validate(icon, Bytes(8192, 1), none, none, none), result::Valid);
    EXPECT_EQ(BaseEntryValidationStrategy::Validate(icon, Bytes(8193, 1), none, none, none), result::TooLong);
    EXPECT_EQ(BaseEntryValidationStrategy::Validate(icon, Bytes(), none, none, none), result::Valid);
    EXPECT_EQ(BaseEntryValidationStrategy::Validate({1, 2, format::None, 0}, Bytes(), none, none, none),
              result::TooShort);
    for (const format::Type f : {format::Url, format::FilePath})
        EXPECT_THROW(BaseEntryValidationStrategy::Validate({0, 9, f, 0}, Bytes(1), none, none, none),
                     vlt::validator::UnsupportedPolicyException);
    for (const std::uint32_t selector : {1u, 2u, 3u, 4u})
        EXPECT_THROW(BaseEntryValidationStrategy::Validate({0, 9, format::None, selector}, Bytes(1), none, none, none),
                     vlt::validator::UnsupportedPolicyException);
}

TEST(ValidationModelTest, SoleHolderRule) {
    const vlt::dao::Guid own = {{1}}, other = {{2}};
    EXPECT_TRUE(vlt::validator::IsSoleHolder({}, own));
    EXPECT_TRUE(vlt::validator::IsSoleHolder({own}, own));
    EXPECT_FALSE(vlt::validator::IsSoleHolder({other}, own));
    EXPECT_FALSE(vlt::validator::IsSoleHolder({own, other}, own));
}

}  // namespace
