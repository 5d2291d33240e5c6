#include "json_value_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "double_text.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa::services {

using types::byte_range_t;
using types::byte_vector_t;
using types::variant_t;

namespace {

// 100-ns ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;
constexpr std::int64_t kSecondsPerDay = 86400;
// The date-time value meaning "not set".
constexpr std::int64_t kNoDateTime = -1;

void AppendDecimal(string8_t* text, std::uint64_t magnitude, bool negative) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude);
  (void)ec;
  if (negative) text->push_back('-');
  text->append(digits, static_cast<std::uint32_t>(end - digits));
}

void AppendSigned(string8_t* text, std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  AppendDecimal(text, magnitude, negative);
}

void AppendHex(string8_t* text, const std::uint8_t* begin, const std::uint8_t* end) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (const std::uint8_t* p = begin; p != end; ++p) {
    if (p != begin) text->push_back(' ');
    text->push_back(kDigits[*p >> 4]);
    text->push_back(kDigits[*p & 0x0F]);
  }
}

result_t AppendDateTime(string8_t* text, std::int64_t ticks) {
  if (ticks == kNoDateTime) return sOk;
  if (ticks < kNoDateTime) return eInvalidArgument;
  // Counted from 1601, so the arithmetic stays on non-negative numbers.
  const std::int64_t seconds = ticks / kTicksPerSecond - kEpochDifference / kTicksPerSecond;
  const std::int64_t micro = (ticks % kTicksPerSecond) / 10;
  const std::int64_t days = datetime::detail::FloorDiv(seconds, kSecondsPerDay);
  const std::int64_t rest = seconds - days * kSecondsPerDay;
  const datetime::detail::CivilDate date = datetime::detail::CivilFromDays(days);
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%lld-%02d-%02d %02d:%02d:%02d.%06d",
                              static_cast<long long>(date.year), static_cast<int>(date.month),
                              static_cast<int>(date.day), static_cast<int>(rest / 3600),
                              static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60),
                              static_cast<int>(micro));
  text->append(buffer, static_cast<std::uint32_t>(n));
  return sOk;
}

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes hexadecimal bytes (spaces skipped, one or two digits per byte, taken
// greedily) and hands each to put, which returns false when there is no room.
template <class Put>
result_t DecodeHex(const char* p, const char* end, Put put) {
  while (p != end) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    const int high = HexDigit(*p++);
    if (high < 0) return eUnexpected;
    int byte = high;
    if (p != end && *p != ' ') {
      const int low = HexDigit(*p);
      if (low < 0) return eUnexpected;
      byte = high * 16 + low;
      ++p;
    }
    if (!put(static_cast<std::uint8_t>(byte))) return eOutOfSpace;
  }
  return sOk;
}

// An optional '-' and decimal digits within the kind's range; a lone '-' is 0. A value
// that does not fit the kind (a negative one for an unsigned kind included) fails.
result_t ParseInteger(const char* t, std::uint32_t n, bool isSigned, unsigned bits, std::uint64_t* out) {
  if (n == 0) return eUnexpected;
  const bool negative = t[0] == '-';
  std::uint64_t limit;
  if (isSigned)
    limit = (std::uint64_t{1} << (bits - 1)) - (negative ? 0 : 1);
  else
    limit = negative ? 0 : (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1);
  std::uint64_t value = 0;
  for (std::uint32_t i = negative ? 1 : 0; i < n; ++i) {
    if (t[i] < '0' || t[i] > '9') return eUnexpected;
    const std::uint64_t digit = static_cast<std::uint64_t>(t[i] - '0');
    if (digit > limit || value > (limit - digit) / 10) return eUnexpected;  // overflow of the kind
    value = value * 10 + digit;
  }
  *out = negative ? 0 - value : value;
  return sOk;
}

// One field of a date-time: an optional '-' and at least one digit, fitting 32 bits.
bool ParseDateField(const char*& p, const char* end, std::int64_t* out) {
  bool negative = false;
  if (p != end && *p == '-') {
    negative = true;
    ++p;
  }
  const char* start = p;
  std::int64_t value = 0;
  while (p != end && *p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
    ++p;
  }
  if (p == start) return false;
  *out = negative ? -value : value;
  return true;
}

result_t ParseDateTime(const char* p, const char* end, std::int64_t* out) {
  static constexpr char kSeparators[] = "-- ::.";
  std::int64_t fields[7] = {};
  for (int i = 0; i < 7; ++i) {
    if (i > 0) {
      if (p == end || *p != kSeparators[i - 1]) return eUnexpected;
      ++p;
    }
    if (!ParseDateField(p, end, &fields[i])) return eUnexpected;
  }
  if (p != end || fields[1] == 0) return eUnexpected;
  if (fields[0] < 1601) return eInvalidArgument;
  // The fields are not range-checked: they carry over (month 13 is January of the next
  // year). A sum that does not fit the 64-bit tick count is refused instead of wrapping.
  using datetime::detail::FloorDiv;
  const std::int64_t month0 = fields[1] - 1;
  const std::int64_t year = fields[0] + FloorDiv(month0, 12);
  const std::int64_t days = datetime::detail::DaysFromCivil(year, month0 - FloorDiv(month0, 12) * 12 + 1, 1) +
                            (fields[2] - 1);
  std::int64_t seconds = 0;
  std::int64_t ticks = 0;
  if (__builtin_mul_overflow(days, kSecondsPerDay, &seconds) ||
      __builtin_add_overflow(seconds, fields[3] * 3600 + fields[4] * 60 + fields[5], &seconds) ||
      __builtin_mul_overflow(seconds, kTicksPerSecond, &ticks) ||
      __builtin_add_overflow(ticks, fields[6] * 10, &ticks) ||
      __builtin_add_overflow(ticks, kEpochDifference, &ticks))
    return eUnexpected;
  *out = ticks;
  return sOk;
}

// The kind an empty variant takes for a text.
std::uint32_t ChooseKind(const char* t, std::uint32_t n, bool isString) {
  if (isString) return variant_t::vtString16;
  const std::string_view text(t, n);
  if (text == "true" || text == "false") return variant_t::vtBool;
  if (text.find_first_of(".Ee") != std::string_view::npos) return variant_t::vtDouble;
  if (n > 0 && t[0] == '-') {
    if (n < 11 || (n == 11 && std::memcmp(t, "-2147483647", 11) <= 0)) return variant_t::vtInt32;
    if (n < 20 || (n == 20 && std::memcmp(t, "-9223372036854775807", 20) <= 0)) return variant_t::vtInt64;
    return variant_t::vtDouble;
  }
  if (n < 10 || (n == 10 && std::memcmp(t, "4294967295", 10) <= 0)) return variant_t::vtUInt32;
  if (n < 20 || (n == 20 && std::memcmp(t, "18446744073709551615", 20) <= 0)) return variant_t::vtUInt64;
  return variant_t::vtDouble;
}

void SetZero(variant_t* value, std::uint32_t kind) {
  switch (kind) {
    case variant_t::vtBool: value->set(false); break;
    case variant_t::vtInt32: value->set(std::int32_t{0}); break;
    case variant_t::vtInt64: value->set(std::int64_t{0}); break;
    case variant_t::vtUInt32: value->set(std::uint32_t{0}); break;
    case variant_t::vtUInt64: value->set(std::uint64_t{0}); break;
    case variant_t::vtDouble: value->set(0.0); break;
    default: value->set(string16_t()); break;
  }
}

// Stores into the variant, or through its reference.
template <class T>
void Store(variant_t* value, T&& v) {
  using V = std::decay_t<T>;
  if (value->is_ref())
    *static_cast<V*>(value->value_ptr()) = std::forward<T>(v);
  else
    value->set(std::forward<T>(v));
}

template <class T>
result_t StoreInteger(variant_t* value, const char* t, std::uint32_t n) {
  std::uint64_t parsed = 0;
  const result_t r = ParseInteger(t, n, std::numeric_limits<T>::is_signed, sizeof(T) * 8, &parsed);
  if (r < 0) {
    if (n == 0) Store(value, T{0});
    return r;
  }
  Store(value, static_cast<T>(parsed));
  return sOk;
}

}  // namespace

result_t JsonTextFromVariant(const variant_t& value, string8_t* text, bool* isString) {
  text->clear();
  *isString = false;
  const void* p = value.value_ptr();
  const std::uint32_t kind = value.base_type();
  if (!p) return eNotInitialized;
  switch (kind) {
    case variant_t::vtBool:
      text->append(*static_cast<const bool*>(p) ? "true" : "false");
      return sOk;
    case variant_t::vtInt8: AppendSigned(text, *static_cast<const std::int8_t*>(p)); return sOk;
    case variant_t::vtInt16: AppendSigned(text, *static_cast<const std::int16_t*>(p)); return sOk;
    case variant_t::vtInt32: AppendSigned(text, *static_cast<const std::int32_t*>(p)); return sOk;
    case variant_t::vtInt64: AppendSigned(text, *static_cast<const std::int64_t*>(p)); return sOk;
    case variant_t::vtUInt8: AppendDecimal(text, *static_cast<const std::uint8_t*>(p), false); return sOk;
    case variant_t::vtUInt16: AppendDecimal(text, *static_cast<const std::uint16_t*>(p), false); return sOk;
    case variant_t::vtUInt32: AppendDecimal(text, *static_cast<const std::uint32_t*>(p), false); return sOk;
    case variant_t::vtUInt64: AppendDecimal(text, *static_cast<const std::uint64_t*>(p), false); return sOk;
    case variant_t::vtDouble: {
      const std::string digits = FormatDouble(*static_cast<const double*>(p));
      text->append(digits.data(), static_cast<std::uint32_t>(digits.size()));
      return sOk;
    }
    case variant_t::vtDateTime:
      *isString = true;
      return AppendDateTime(text, *static_cast<const std::int64_t*>(p));
    case variant_t::vtString8: {
      *isString = true;
      const auto* s = static_cast<const string8_t*>(p);
      text->append(s->data(), s->size());
      return sOk;
    }
    case variant_t::vtString16:
      *isString = true;
      return text::ConvertEx<text::Utf16CharConverter, text::Utf8CharConverter>(
          *static_cast<const string16_t*>(p), *text);
    case variant_t::vtByteRange: {
      *isString = true;
      const auto* range = static_cast<const byte_range_t*>(p);
      AppendHex(text, range->begin(), range->end());
      return sOk;
    }
    case variant_t::vtByteVector: {
      *isString = true;
      const auto* bytes = static_cast<const byte_vector_t*>(p);
      AppendHex(text, bytes->data(), bytes->data() + bytes->size());
      return sOk;
    }
    default:
      return eNotInitialized;
  }
}

result_t JsonTextToVariant(const char* t, std::uint32_t n, bool isString, variant_t* value) {
  std::uint32_t kind = value->base_type();
  if (value->type() == variant_t::vtEmpty) {
    kind = ChooseKind(t, n, isString);
    SetZero(value, kind);
  }
  if (value->is_ref() && !value->value_ptr()) return eInvalidArgument;
  const char* end = t + n;
  switch (kind) {
    case variant_t::vtBool: {
      const std::string_view text(t, n);
      if (text != "true" && text != "false") return eUnexpected;
      Store(value, text == "true");
      return sOk;
    }
    case variant_t::vtInt8: return StoreInteger<std::int8_t>(value, t, n);
    case variant_t::vtInt16: return StoreInteger<std::int16_t>(value, t, n);
    case variant_t::vtInt32: return StoreInteger<std::int32_t>(value, t, n);
    case variant_t::vtInt64: return StoreInteger<std::int64_t>(value, t, n);
    case variant_t::vtUInt8: return StoreInteger<std::uint8_t>(value, t, n);
    case variant_t::vtUInt16: return StoreInteger<std::uint16_t>(value, t, n);
    case variant_t::vtUInt32: return StoreInteger<std::uint32_t>(value, t, n);
    case variant_t::vtUInt64: return StoreInteger<std::uint64_t>(value, t, n);
    case variant_t::vtDouble: {
      double d = 0;
      if (!ParseDouble(std::string_view(t, n), &d)) return eUnexpected;
      Store(value, d);
      return sOk;
    }
    case variant_t::vtDateTime: {
      std::int64_t ticks = 0;
      const result_t r = ParseDateTime(t, end, &ticks);
      if (r < 0) return r;
      if (value->is_ref())
        *static_cast<std::int64_t*>(value->value_ptr()) = ticks;
      else
        value->set_datetime(ticks);
      return sOk;
    }
    case variant_t::vtString8:
      Store(value, string8_t(t, n));
      return sOk;
    case variant_t::vtString16: {
      string16_t converted;
      const result_t r = text::ConvertEx<text::Utf8CharConverter, text::Utf16CharConverter>(
          std::string_view(t, n), converted);
      if (r < 0) return r;
      Store(value, std::move(converted));
      return sOk;
    }
    case variant_t::vtByteRange: {
      auto* range = static_cast<byte_range_t*>(value->value_ptr());
      auto* out = const_cast<std::uint8_t*>(range->first);
      const std::uint8_t* limit = range->last;
      std::uint8_t* cursor = out;
      const result_t r = DecodeHex(t, end, [&](std::uint8_t b) {
        if (cursor == limit) return false;
        *cursor++ = b;
        return true;
      });
      if (r < 0) return r;
      range->last = cursor;
      return sOk;
    }
    case variant_t::vtByteVector: {
      byte_vector_t bytes;
      bytes.reserve((n + 1) / 3);
      const result_t r = DecodeHex(t, end, [&](std::uint8_t b) {
        bytes.push_back(b);
        return true;
      });
      if (r < 0) return r;
      Store(value, std::move(bytes));
      return sOk;
    }
    default:
      return eNotInitialized;
  }
}

}  // namespace oxa::services
