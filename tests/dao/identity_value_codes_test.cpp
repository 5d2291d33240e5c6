// The stored text of identity records' enumerated fields.

#include <string>
#include <typeinfo>

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include "dao/identity_value_codes.h"

namespace {

using vlt::dao::IdentityEnum;

enum class Outcome { kOk, kBadCast, kBadLexicalCast };

Outcome Read(IdentityEnum kind, const std::string& text, std::uint32_t& value) {
    try {
        vlt::dao::StringToEnum(kind, text, value);
        return Outcome::kOk;
    } catch (const boost::bad_lexical_cast&) {
        return Outcome::kBadLexicalCast;
    } catch (const std::bad_cast&) {
        return Outcome::kBadCast;
    }
}

constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;

TEST(IdentityValueCodes, WritersGiveTheStoredText) {
    struct Case {
        IdentityEnum kind;
        std::uint32_t value;
        const char* text;
    };
    const Case cases[] = {
        {IdentityEnum::Gender, 2, "2"},           {IdentityEnum::MartialStatus, 4, "4"},
        {IdentityEnum::PaymentMethod, 0, "0"},    {IdentityEnum::BankAccountType, 3, "3"},
        {IdentityEnum::CardType, 14, "14"},       {IdentityEnum::CreditCardColor, kNoColour, "-1"},
        {IdentityEnum::CreditCardColor, 5, "5"},  {IdentityEnum::Language, 0, "0"},
        {IdentityEnum::Language, 47, "47"},       {IdentityEnum::Language, 48, "50"},
        {IdentityEnum::Language, 121, "146"},     {IdentityEnum::Country, 0, "-1"},
        {IdentityEnum::Country, 1, "2"},          {IdentityEnum::Country, 269, "161832258"},
        {IdentityEnum::TimeZone, 0, "-720"},      {IdentityEnum::TimeZone, 14, "0"},
        {IdentityEnum::TimeZone, 33, "780"},      {IdentityEnum::Currency, 0, ""},
        {IdentityEnum::Currency, 1, "AED"},       {IdentityEnum::Currency, 150, "USD"},
        {IdentityEnum::Currency, 167, "ZWL"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vlt::dao::EnumToString(c.kind, c.value), c.text) << vlt::dao::FieldTypeKeyOf(c.kind);
        std::uint32_t back = 12345;
        ASSERT_EQ(Read(c.kind, c.text, back), Outcome::kOk) << c.text;
        EXPECT_EQ(back, c.value) << c.text;
    }
    const std::pair<IdentityEnum, std::uint32_t> outside[] = {
        {IdentityEnum::Gender, 3},     {IdentityEnum::MartialStatus, 5}, {IdentityEnum::PaymentMethod, 6},
        {IdentityEnum::BankAccountType, 4}, {IdentityEnum::CardType, 15}, {IdentityEnum::CreditCardColor, 6},
        {IdentityEnum::CreditCardColor, 0xFFFFFFFEu}, {IdentityEnum::Language, 122}, {IdentityEnum::Country, 270},
        {IdentityEnum::TimeZone, 34},  {IdentityEnum::Currency, 168},
    };
    for (const auto& [kind, value] : outside) {
        EXPECT_THROW(vlt::dao::EnumToString(kind, value), std::bad_cast) << vlt::dao::FieldTypeKeyOf(kind) << value;
    }
}

TEST(IdentityValueCodes, ReadersRejectBadTextWithoutTouchingTheValue) {
    struct Case {
        IdentityEnum kind;
        const char* text;
        Outcome outcome;
        std::uint32_t value;  // when read
    };
    const Case cases[] = {
        {IdentityEnum::Gender, "+1", Outcome::kOk, 1},
        {IdentityEnum::Gender, "-0", Outcome::kOk, 0},
        {IdentityEnum::Gender, "3", Outcome::kBadCast, 0},
        {IdentityEnum::Gender, "-1", Outcome::kBadCast, 0},
        {IdentityEnum::Gender, "x", Outcome::kBadLexicalCast, 0},
        {IdentityEnum::Gender, "", Outcome::kBadLexicalCast, 0},
        {IdentityEnum::Gender, " 1", Outcome::kBadLexicalCast, 0},
        {IdentityEnum::Gender, "99999999999", Outcome::kBadLexicalCast, 0},
        {IdentityEnum::CreditCardColor, "", Outcome::kOk, kNoColour},
        {IdentityEnum::CreditCardColor, "6", Outcome::kBadCast, 0},
        {IdentityEnum::Language, "48", Outcome::kBadCast, 0},
        {IdentityEnum::Language, "146", Outcome::kOk, 121},
        {IdentityEnum::Country, "1", Outcome::kBadCast, 0},
        {IdentityEnum::Country, "-1", Outcome::kOk, 0},
        {IdentityEnum::TimeZone, "345", Outcome::kOk, 23},
        {IdentityEnum::TimeZone, "30", Outcome::kBadCast, 0},
        {IdentityEnum::Currency, "", Outcome::kOk, 0},
        {IdentityEnum::Currency, "USD", Outcome::kOk, 150},
        {IdentityEnum::Currency, "usd", Outcome::kBadCast, 0},
        {IdentityEnum::Currency, "USD ", Outcome::kBadCast, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t value = 777;
        EXPECT_EQ(Read(c.kind, c.text, value), c.outcome) << vlt::dao::FieldTypeKeyOf(c.kind) << " '" << c.text << "'";
        EXPECT_EQ(value, c.outcome == Outcome::kOk ? c.value : 777u) << c.text;
    }
}

TEST(IdentityValueCodes, PlainIntegersHaveNoRange) {
    EXPECT_EQ(vlt::dao::EnumToString(std::int32_t{-42}), "-42");
    std::int32_t value = 0;
    vlt::dao::StringToEnum("2147483647", value);
    EXPECT_EQ(value, 2147483647);
    EXPECT_THROW(vlt::dao::StringToEnum("2147483648", value), boost::bad_lexical_cast);
    EXPECT_EQ(value, 2147483647);
}

TEST(IdentityValueCodes, ListsHaveTheirLengthsAndAscendingNumbers) {
    struct Case {
        IdentityEnum kind;
        std::uint32_t length;
    };
    for (const Case& c : {Case{IdentityEnum::Language, 122}, Case{IdentityEnum::Country, 270},
                          Case{IdentityEnum::TimeZone, 34}}) {
        long long previous = -100000;
        for (std::uint32_t i = 0; i < c.length; ++i) {
            const long long number = std::stoll(vlt::dao::EnumToString(c.kind, i));
            EXPECT_LT(previous, number) << vlt::dao::FieldTypeKeyOf(c.kind) << " at " << i;
            previous = number;
        }
        EXPECT_THROW(vlt::dao::EnumToString(c.kind, c.length), std::bad_cast);
    }
    std::string previous;
    for (std::uint32_t i = 1; i < 168; ++i) {
        const std::string code = vlt::dao::EnumToString(IdentityEnum::Currency, i);
        EXPECT_EQ(code.size(), 3u);
        EXPECT_LT(previous, code);
        previous = code;
    }
}

}  // namespace
