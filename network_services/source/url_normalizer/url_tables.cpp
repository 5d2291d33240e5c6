#include "url_tables.h"

#include <locale>

namespace network_services::url_normalizer {

namespace {

constexpr char32_t kFirstRangeEnd = 0x2CF2;
constexpr char32_t kSecondRangeBegin = 0xA640;
constexpr char32_t kSecondRangeEnd = 0xA7AA;
constexpr char32_t kThirdRangeBegin = 0xFF21;
constexpr char32_t kThirdRangeEnd = 0xFF3A;
constexpr std::uint32_t kSecondOffset = 31053;  // kSecondRangeBegin - (kFirstRangeEnd + 1)
constexpr std::uint32_t kThirdOffset = 53443;
constexpr std::uint32_t kLowerCaseEntries = 11896;

static_assert(kSecondRangeBegin - kSecondOffset == kFirstRangeEnd + 1);
static_assert(kThirdRangeBegin - kThirdOffset == kSecondRangeEnd - kSecondOffset + 1);
static_assert(kThirdRangeEnd - kThirdOffset + 1 == kLowerCaseEntries);

struct Tables {
  Tables() : locale(), ctype(&std::use_facet<std::ctype<wchar_t>>(locale)) {
    for (unsigned c = 0; c < 128; ++c) {
      asciiLower[c] = static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
      hexValue[c] = 127;
    }
    for (unsigned c = '0'; c <= '9'; ++c) hexValue[c] = static_cast<unsigned char>(c - '0');
    for (unsigned c = 0; c < 6; ++c) {
      hexValue['A' + c] = static_cast<unsigned char>(10 + c);
      hexValue['a' + c] = static_cast<unsigned char>(10 + c);
    }
    std::uint32_t index = 0;
    const auto fill = [&](char32_t first, char32_t last) {
      for (char32_t c = first; c <= last; ++c) lowerCase[index++] = Lower(c);
    };
    fill(0, kFirstRangeEnd);
    fill(kSecondRangeBegin, kSecondRangeEnd);
    fill(kThirdRangeBegin, kThirdRangeEnd);
  }

  char32_t Lower(char32_t c) const { return static_cast<char32_t>(ctype->tolower(static_cast<wchar_t>(c))); }

  unsigned char asciiLower[128];
  unsigned char hexValue[128];
  char32_t lowerCase[kLowerCaseEntries];
  std::locale locale;
  const std::ctype<wchar_t>* ctype;
};

const Tables kTables;

}  // namespace

const unsigned char* const AsciiLowerTable = kTables.asciiLower;
const unsigned char* const HexValueTable = kTables.hexValue;

char32_t FoldCodePoint(char32_t c) noexcept {
  if (c <= kFirstRangeEnd) return kTables.lowerCase[c];
  if (c >= kSecondRangeBegin && c <= kSecondRangeEnd) return kTables.lowerCase[c - kSecondOffset];
  if (c >= kThirdRangeBegin && c <= kThirdRangeEnd) return kTables.lowerCase[c - kThirdOffset];
  if (c <= 0xFFFF) return c;
  return kTables.Lower(c);
}

}  // namespace network_services::url_normalizer
