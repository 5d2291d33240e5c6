#include "dao/column_text.h"

#include <cstdint>
#include <new>
#include <sstream>
#include <typeinfo>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace vlt::dao {

namespace {

using boost::posix_time::ptime;

constexpr std::uint32_t kMinLow = 2147483648u, kMinHigh = 4294967295u;
constexpr std::uint32_t kMaxLow = 2147483647u, kMaxHigh = 0u;
constexpr std::uint32_t kInvalidLow = 4294967294u, kInvalidHigh = 4294967295u;
constexpr std::int64_t kEpochDifference = 116444736000000000LL;  // 1601 -> 1970 in 100 ns
constexpr std::int64_t kLastSecond = 1833029933771LL;            // beyond: no 64-bit count

const ptime& MinTime() {
    static const ptime time(boost::posix_time::min_date_time);
    return time;
}
const ptime& MaxTime() {
    static const ptime time(boost::posix_time::max_date_time);
    return time;
}
const ptime& Epoch1970() {
    static const ptime time(boost::gregorian::date(1970, 1, 1));
    return time;
}
const ptime& Epoch1601() {
    static const ptime time(boost::gregorian::date(1601, 1, 1));
    return time;
}

std::string Pair(std::uint32_t low, std::uint32_t high) { return (boost::format("%1%|%2%") % low % high).str(); }

[[noreturn]] void BadGuid() { throw boost::bad_lexical_cast(typeid(std::string), typeid(boost::uuids::uuid)); }

int HexValue(char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (int i = 0; i < 16; ++i) {
        if (kDigits[i] == upper) return i;
    }
    return -1;
}

}  // namespace

std::string GuidToString(const boost::uuids::uuid& guid) {
    std::ostringstream out;
    out << guid;
    if (!out) throw boost::bad_lexical_cast(typeid(boost::uuids::uuid), typeid(std::string));
    return out.str();
}

void StringToGuid(const std::string& text, boost::uuids::uuid& guid) {
    if (text.empty()) {
        guid = boost::uuids::uuid{};
        return;
    }
    boost::uuids::uuid parsed{};
    std::size_t at = 0;
    for (std::size_t byte = 0; byte < 16; ++byte) {
        if (at + 2 > text.size()) BadGuid();
        const int high = HexValue(text[at]);
        const int low = HexValue(text[at + 1]);
        if (high < 0 || low < 0) BadGuid();
        parsed.data[byte] = static_cast<std::uint8_t>(high * 16 + low);
        at += 2;
        if (byte == 3 || byte == 5 || byte == 7 || byte == 9) {
            if (at >= text.size() || text[at] != '-') BadGuid();
            ++at;
        }
    }
    if (at != text.size()) BadGuid();
    guid = parsed;
}

boost::uuids::uuid StringToGuid(const std::string& text) {
    boost::uuids::uuid guid{};
    StringToGuid(text, guid);
    return guid;
}

std::string DateTimeToString(const ptime& time) {
    if (time == MinTime()) return Pair(kMinLow, kMinHigh);
    if (time == MaxTime()) return Pair(kMaxLow, kMaxHigh);
    // Special values have no FILETIME count (minus infinity included).
    if (time.is_special()) return Pair(kInvalidLow, kInvalidHigh);
    const std::int64_t micros = (time - Epoch1970()).total_microseconds();
    const std::int64_t seconds = micros / 1000000;  // truncates towards zero
    if (seconds >= kLastSecond) return Pair(kInvalidLow, kInvalidHigh);
    // Before 1601 the count is negative and is written as its 64-bit two's complement.
    const std::uint64_t count = static_cast<std::uint64_t>(seconds * 10000000 + kEpochDifference);
    return Pair(static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(count >> 32));
}

void StringToDateTime(const std::string& text, ptime& time) {
    if (text.empty()) {
        time = MinTime();
        return;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (parts.size() != 2) throw std::bad_cast();
    const std::uint32_t low = boost::lexical_cast<unsigned int>(parts[0]);
    const std::uint32_t high = boost::lexical_cast<unsigned int>(parts[1]);
    if (low == kMaxLow && high == kMaxHigh) {
        time = MaxTime();
        return;
    }
    if (low == kMinLow && high == kMinHigh) {
        time = MinTime();
        return;
    }
    const std::uint64_t count = (static_cast<std::uint64_t>(high) << 32) | low;
    const std::int64_t seconds = static_cast<std::int64_t>(count / 10000000u);
    static const std::int64_t kMaxSeconds = (MaxTime() - Epoch1601()).total_seconds();
    if (seconds > kMaxSeconds) {
        // The no-valid-time pair, or a count no date-time of the vault produces.
        time = ptime(boost::posix_time::not_a_date_time);
        return;
    }
    time = Epoch1601() + boost::posix_time::seconds(static_cast<long>(seconds));
}

ptime StringToDateTime(const std::string& text) {
    ptime time(boost::posix_time::not_a_date_time);
    StringToDateTime(text, time);
    return time;
}

std::string BoolToString(bool value) {
    try {
        return value ? "1" : "0";
    } catch (const std::bad_alloc&) {
        throw std::bad_cast();
    }
}

void StringToBool(const std::string& text, bool& value) { value = text == "1"; }

void StringToString(const std::string& text, std::string& value) {
    try {
        value = text;
    } catch (const std::bad_alloc&) {
        throw std::bad_cast();
    }
}

std::string CopyToString(const std::string& text) {
    try {
        return text;
    } catch (const std::bad_alloc&) {
        throw std::bad_cast();
    }
}

void Utf8ToWString(const std::string& text, std::wstring& out) {
    std::wstring result;
    try {
        result.reserve(text.size());
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned char* end = p + text.size();
        while (p < end) {
            std::uint32_t cp = 0;
            int length = 0;
            if (*p < 0x80) {
                cp = *p;
                length = 1;
            } else if ((*p & 0xE0) == 0xC0) {
                cp = *p & 0x1F;
                length = 2;
            } else if ((*p & 0xF0) == 0xE0) {
                cp = *p & 0x0F;
                length = 3;
            } else if ((*p & 0xF8) == 0xF0) {
                cp = *p & 0x07;
                length = 4;
            } else {
                throw std::bad_cast();
            }
            if (end - p < length) throw std::bad_cast();
            for (int i = 1; i < length; ++i) cp = (cp << 6) | (p[i] & 0x3F);
            result.push_back(static_cast<wchar_t>(cp));
            p += length;
        }
    } catch (const std::bad_alloc&) {
        throw std::bad_cast();
    }
    out.swap(result);
}

std::wstring Utf8ToWString(const std::string& text) {
    std::wstring out;
    Utf8ToWString(text, out);
    return out;
}

std::string WStringToUtf8(const std::wstring& text) {
    std::string out;
    try {
        out.reserve(text.size());
        for (wchar_t wc : text) {
            const std::uint32_t cp = static_cast<std::uint32_t>(wc);
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw std::bad_cast();
            if (cp < 0x80) {
                out.push_back(static_cast<char>(cp));
            } else if (cp < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
        }
    } catch (const std::bad_alloc&) {
        throw std::bad_cast();
    }
    return out;
}

}  // namespace vlt::dao
