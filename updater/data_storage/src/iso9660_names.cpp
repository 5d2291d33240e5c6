#include "iso9660_names.h"

#include <cstring>
#include <utility>

#include "text_case.h"

namespace iso9660 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(std::string_view text, std::size_t i) {
  return i < text.size() && (static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80;
}

// Splits at the first separator: (before, after); after is empty without one.
template <class View, class Unit>
std::pair<View, View> SplitFirst(View text, Unit separator) {
  const auto dot = text.find(separator);
  if (dot == View::npos) return {text, View{}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

int CompareBytes(std::string_view a, std::string_view b) {
  // As strcmp on the parts: the first unequal byte as unsigned, an ended part as zero.
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int d = int{static_cast<std::uint8_t>(a[i])} - int{static_cast<std::uint8_t>(b[i])};
    if (d != 0) return d;
  }
  if (a.size() == b.size()) return 0;
  return a.size() > n ? int{static_cast<std::uint8_t>(a[n])} : -int{static_cast<std::uint8_t>(b[n])};
}

}  // namespace

std::size_t DecodeUtf8Char(std::string_view text, char16_t* unit) {
  if (text.empty()) return 0;
  const std::uint8_t first = static_cast<std::uint8_t>(text[0]);
  *unit = kReplacement;
  if (first < 0x80) {
    *unit = first;
    return 1;
  }
  if (first >= 0xC0 && first <= 0xDF && IsContinuation(text, 1)) {
    const char16_t value = static_cast<char16_t>(((first & 0x1F) << 6) | (static_cast<std::uint8_t>(text[1]) & 0x3F));
    if (value >= 0x80) {
      *unit = value;
      return 2;
    }
  } else if (first >= 0xE0 && first <= 0xEF && IsContinuation(text, 1) && IsContinuation(text, 2)) {
    const char16_t value = static_cast<char16_t>(((first & 0x0F) << 12) |
                                                 ((static_cast<std::uint8_t>(text[1]) & 0x3F) << 6) |
                                                 (static_cast<std::uint8_t>(text[2]) & 0x3F));
    if (value >= 0x800) {
      *unit = value;
      return 3;
    }
  }
  return 1;
}

std::size_t EncodeUtf8Char(char16_t unit, char* out) {
  if (unit < 0x80) {
    out[0] = static_cast<char>(unit);
    return 1;
  }
  if (unit < 0x800) {
    out[0] = static_cast<char>(0xC0 | (unit >> 6));
    out[1] = static_cast<char>(0x80 | (unit & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (unit >> 12));
  out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (unit & 0x3F));
  return 3;
}

std::size_t CountUcs2Units(std::string_view text) {
  std::size_t count = 0;
  char16_t unit = 0;
  while (!text.empty()) {
    text.remove_prefix(DecodeUtf8Char(text, &unit));
    ++count;
  }
  return count;
}

std::u16string Utf8ToUcs2(std::string_view text, bool big_endian) {
  std::u16string units;
  units.reserve(text.size());
  char16_t unit = 0;
  while (!text.empty()) {
    text.remove_prefix(DecodeUtf8Char(text, &unit));
    if (big_endian) {
      // Stored so that the unit's memory holds the high byte first.
      const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(unit >> 8), static_cast<std::uint8_t>(unit)};
      char16_t swapped;
      static_assert(sizeof swapped == sizeof bytes);
      std::memcpy(&swapped, bytes, 2);
      unit = swapped;
    }
    units.push_back(unit);
  }
  return units;
}

int CompareUcs2(std::u16string_view a, std::u16string_view b) {
  for (std::size_t i = 0;; ++i) {
    const int ua = i < a.size() ? int{a[i]} : 0;
    const int ub = i < b.size() ? int{b[i]} : 0;
    if (ua != ub) return ua - ub;
    if (ua == 0) return 0;
  }
}

std::string IsoNameForm(std::string_view name) {
  const auto dot = name.rfind('.');
  std::string form;
  if (dot == std::string_view::npos) {
    form.assign(name.substr(0, 8));
  } else {
    form.assign(name.substr(0, dot < 8 ? dot : 8));
    form.append(name.substr(dot, 4));
  }
  ToUpperInPlace(form);
  return form;
}

std::u16string JolietNameForm(std::string_view name) { return Utf8ToUcs2(name, true); }

int IsoOrder(std::string_view a, std::string_view b) {
  const std::string form_a = IsoNameForm(a);
  const std::string form_b = IsoNameForm(b);
  const auto [base_a, ext_a] = SplitFirst(std::string_view{form_a}, '.');
  const auto [base_b, ext_b] = SplitFirst(std::string_view{form_b}, '.');
  const int by_base = CompareBytes(base_a, base_b);
  return by_base != 0 ? by_base : CompareBytes(ext_a, ext_b);
}

int NameOrder(std::string_view a, std::string_view b) {
  const std::u16string units_a = Utf8ToUcs2(a, false);
  const std::u16string units_b = Utf8ToUcs2(b, false);
  const auto [base_a, ext_a] = SplitFirst(std::u16string_view{units_a}, u'.');
  const auto [base_b, ext_b] = SplitFirst(std::u16string_view{units_b}, u'.');
  const int by_base = CompareUcs2(base_a, base_b);
  return by_base != 0 ? by_base : CompareUcs2(ext_a, ext_b);
}

void TrimRight(std::string& text) {
  const auto last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
}

std::string DecodeIsoText(const std::uint8_t* bytes, std::size_t length) {
  std::size_t n = 0;
  while (n < length && bytes[n] != 0) ++n;
  std::string text(reinterpret_cast<const char*>(bytes), n);
  ToLowerInPlace(text);
  TrimRight(text);
  return text;
}

std::string DecodeJolietText(const std::uint8_t* bytes, std::size_t length) {
  std::string text;
  char encoded[3];
  for (std::size_t i = 0; i + 1 < length; i += 2) {
    const char16_t unit = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
    if (unit == 0) break;
    text.append(encoded, EncodeUtf8Char(unit, encoded));
  }
  TrimRight(text);
  return text;
}

std::string UpperCaseCopy(std::string_view text) {
  std::string copy(text);
  ToUpperInPlace(copy);
  return copy;
}

}  // namespace iso9660
