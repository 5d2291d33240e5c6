// The stored text forms of GUIDs, date-times and flags.

#include <stdexcept>
#include <string>
#include <typeinfo>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include "dao/column_text.h"

namespace {

using boost::posix_time::ptime;
using namespace vlt::dao;

enum class Outcome { kOk, kBadCast, kBadLexicalCast };

boost::uuids::uuid Bytes00ToFF() {
    boost::uuids::uuid guid{};
    for (int i = 0; i < 16; ++i) guid.data[i] = static_cast<std::uint8_t>(i * 0x11);
    return guid;
}

template <typename Action>
Outcome OutcomeOf(Action action) {
    try {
        action();
        return Outcome::kOk;
    } catch (const boost::bad_lexical_cast&) {
        return Outcome::kBadLexicalCast;
    } catch (const std::bad_cast&) {
        return Outcome::kBadCast;
    }
}

TEST(ColumnText, GuidTextIsLowerCaseAndReadStrictly) {
    EXPECT_EQ(GuidToString(Bytes00ToFF()), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(GuidToString(boost::uuids::uuid{}), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(StringToGuid(""), boost::uuids::uuid{});
    EXPECT_EQ(StringToGuid("00000000-0000-0000-0000-000000000000"), boost::uuids::uuid{});
    EXPECT_EQ(StringToGuid("00112233-4455-6677-8899-AABBCCDDEEFF"), Bytes00ToFF());

    struct Case {
        const char* text;
        Outcome outcome;
    };
    const Case cases[] = {
        {"00112233-4455-6677-8899-aabbccddeeff", Outcome::kOk},
        {"0011223344556677-8899-aabbccddeeff", Outcome::kBadLexicalCast},   // missing hyphens
        {"00112233-4455-6677-8899-aabbccddeef", Outcome::kBadLexicalCast},  // 35 characters
        {"00112233-4455-6677-8899-aabbccddeeff ", Outcome::kBadLexicalCast},
        {" 00112233-4455-6677-8899-aabbccddeeff", Outcome::kBadLexicalCast},
        {"0011223g-4455-6677-8899-aabbccddeeff", Outcome::kBadLexicalCast},
        {"{00112233-4455-6677-8899-aabbccddeeff}", Outcome::kBadLexicalCast},
    };
    for (const Case& c : cases) {
        boost::uuids::uuid guid = Bytes00ToFF();
        EXPECT_EQ(OutcomeOf([&] { StringToGuid(c.text, guid); }), c.outcome) << c.text;
    }
}

TEST(ColumnText, DateTimeIsAFiletimePairOfWholeSeconds) {
    const ptime newYear(boost::gregorian::date(2013, 1, 1));
    struct Case {
        ptime time;
        const char* text;
    };
    const Case cases[] = {
        {newYear, "4046192640|30271410"},
        {newYear + boost::posix_time::milliseconds(750), "4046192640|30271410"},
        {ptime(boost::posix_time::min_date_time), "2147483648|4294967295"},
        {ptime(boost::posix_time::max_date_time), "2147483647|0"},
        {ptime(boost::posix_time::not_a_date_time), "4294967294|4294967295"},
        {ptime(boost::posix_time::pos_infin), "4294967294|4294967295"},
        {ptime(boost::gregorian::date(1601, 1, 1)), "0|0"},
    };
    for (const Case& c : cases) EXPECT_EQ(DateTimeToString(c.time), c.text) << c.time;

    EXPECT_EQ(StringToDateTime("4046192640|30271410"), newYear);
    EXPECT_EQ(StringToDateTime(""), ptime(boost::posix_time::min_date_time));
    EXPECT_EQ(StringToDateTime("2147483648|4294967295"), ptime(boost::posix_time::min_date_time));
    EXPECT_EQ(StringToDateTime("2147483647|0"), ptime(boost::posix_time::max_date_time));
    EXPECT_TRUE(StringToDateTime("4294967294|4294967295").is_not_a_date_time());
    // "-1" reads as 4294967295 (modulo 2^32): that pair lies past the maximum too.
    EXPECT_TRUE(StringToDateTime("-1|-1").is_not_a_date_time());
    EXPECT_EQ(StringToDateTime("+0|+0"), ptime(boost::gregorian::date(1601, 1, 1)));

    // A stored value survives a write and a read, at whole seconds.
    const ptime moment = newYear + boost::posix_time::hours(5000) + boost::posix_time::seconds(17);
    EXPECT_EQ(StringToDateTime(DateTimeToString(moment + boost::posix_time::microseconds(999999))), moment);

    struct Bad {
        const char* text;
        Outcome outcome;
    };
    const Bad bad[] = {
        {"1", Outcome::kBadCast},          {"1|2|3", Outcome::kBadCast},
        {"1||2", Outcome::kBadCast},       {"1|", Outcome::kBadLexicalCast},
        {"a|2", Outcome::kBadLexicalCast}, {"4294967296|0", Outcome::kBadLexicalCast},
        {" 1|2", Outcome::kBadLexicalCast},
    };
    for (const Bad& c : bad) {
        ptime time = newYear;
        EXPECT_EQ(OutcomeOf([&] { StringToDateTime(c.text, time); }), c.outcome) << c.text;
        EXPECT_EQ(time, newYear) << c.text;
    }
}

TEST(ColumnText, FlagsAndPlainText) {
    EXPECT_EQ(BoolToString(true), "1");
    EXPECT_EQ(BoolToString(false), "0");
    for (const char* text : {"0", "", "true", "2", "01", " 1"}) {
        bool value = true;
        StringToBool(text, value);
        EXPECT_FALSE(value) << text;
    }
    bool value = false;
    StringToBool("1", value);
    EXPECT_TRUE(value);

    const std::string bytes("a\0b\xff", 4);
    std::string copy;
    StringToString(bytes, copy);
    EXPECT_EQ(copy, bytes);
    EXPECT_EQ(CopyToString(bytes), bytes);
}

TEST(ColumnText, Utf8AndThirtyTwoBitStrings) {
    const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";  // a, e acute, euro sign, emoji
    EXPECT_EQ(Utf8ToWString(text), std::wstring({L'a', wchar_t(0xE9), wchar_t(0x20AC), wchar_t(0x1F600)}));
    EXPECT_EQ(WStringToUtf8(Utf8ToWString(text)), text);
    EXPECT_THROW(Utf8ToWString("\xe2\x82"), std::bad_cast);  // cut short
    EXPECT_THROW(Utf8ToWString("\xff"), std::bad_cast);      // no first byte
    EXPECT_THROW(WStringToUtf8(std::wstring(1, wchar_t(0x110000))), std::bad_cast);
}

}  // namespace
