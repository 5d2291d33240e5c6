#include "filesystem_services/source/crypto_providers/common/asn1_ber_iterator.h"

#include <cstdio>
#include <utility>

#include "oxa/rtl/datetime.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/text_conversion.h"

namespace ostrin::util::asn1 {

namespace {

using oxa::result_t;
using oxa::types::byte_vector_t;
using oxa::types::variant_t;

constexpr std::uint32_t kTagBoolean = 1;
constexpr std::uint32_t kTagInteger = 2;
constexpr std::uint32_t kTagNull = 5;
constexpr std::uint32_t kTagEnumerated = 10;
constexpr std::uint32_t kTagUtf8String = 12;
constexpr std::uint32_t kTagBmpString = 30;

// Tag numbers 31 and above take this many subsequent identifier octets at most; longer
// forms read as tag number 0.
constexpr int kMaxTagOctets = 4;
// OBJECT IDENTIFIER subidentifiers of more octets are not decoded.
constexpr int kMaxSubidentifierOctets = 4;
// A component of a dotted OID text may not grow past this while more text follows.
constexpr std::uint64_t kMaxOidComponent = 0x0FFFFFFF;

bool IsNarrowStringTag(std::uint32_t tag) {
  switch (tag) {
    case 18: case 19: case 20: case 21: case 22: case 25: case 26: case 27:
      return true;
    default:
      return false;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t Remaining(const std::uint8_t* p, const std::uint8_t* end) { return static_cast<std::size_t>(end - p); }

void AppendBase128(std::uint64_t v, byte_vector_t& out) {
  std::uint8_t groups[10];
  int count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(v & 0x7f);
    v >>= 7;
  } while (v != 0);
  while (count > 0) {
    --count;
    const std::uint8_t octet = static_cast<std::uint8_t>(groups[count] | (count > 0 ? 0x80 : 0));
    out.append(byte_vector_t::size_type(1), octet);
  }
}

// Reads the fields of a UTCTime or GeneralizedTime text left to right.
class TimeText {
 public:
  TimeText(const char* text, std::size_t size) : text_(text), size_(size) {}

  bool AtEnd() const { return pos_ >= size_; }
  char Peek() const { return text_[pos_]; }
  void Skip() { ++pos_; }

  result_t TwoDigits(int& out) {
    if (size_ - pos_ < 2) return oxa::eBufferTooSmall;
    if (!IsDigit(text_[pos_]) || !IsDigit(text_[pos_ + 1])) return oxa::eInvalidArgument;
    out = (text_[pos_] - '0') * 10 + (text_[pos_ + 1] - '0');
    pos_ += 2;
    return oxa::sOk;
  }

  // A time differential: the sign under the cursor, then hours and minutes.
  result_t Differential(int& sign, int& hours, int& minutes) {
    sign = Peek() == '+' ? 1 : -1;
    Skip();
    const result_t r = TwoDigits(hours);
    if (oxa::Failed(r)) return r;
    return TwoDigits(minutes);
  }

  // A zone under the cursor: "Z" for UTC or a time differential (UTC too). sFalse when
  // neither stands there.
  result_t Zone(bool& utc, int& sign, int& hours, int& minutes) {
    if (Peek() == 'Z') {
      utc = true;
      return oxa::sOk;
    }
    if (Peek() != '+' && Peek() != '-') return oxa::sFalse;
    utc = true;
    return Differential(sign, hours, minutes);
  }

  // A decimal fraction of a second: the first three digits are milliseconds, the next
  // three microseconds, each group padded with zeros on the right; more digits are skipped.
  void Fraction(int& milliseconds, int& microseconds) {
    int digits = 0;
    milliseconds = 0;
    microseconds = 0;
    while (!AtEnd() && IsDigit(Peek())) {
      const int d = Peek() - '0';
      if (digits < 3) milliseconds = milliseconds * 10 + d;
      else if (digits < 6) microseconds = microseconds * 10 + d;
      ++digits;
      Skip();
    }
    for (int i = digits; i < 3; ++i) milliseconds *= 10;
    if (digits > 3)
      for (int i = digits; i < 6; ++i) microseconds *= 10;
  }

 private:
  const char* text_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

Asn1BerIterator::Asn1BerIterator(const std::uint8_t* first, const std::uint8_t* end) noexcept {
  if (!first || !end || end < first) return;
  data_begin_ = cursor_ = element_start_ = content_end_ = first;
  data_end_ = end;
  if (oxa::Failed(ReadHeader())) cursor_ = data_end_;
}

void Asn1BerIterator::ClearElement() noexcept {
  // A failed header read leaves no current element: class 0 with tag number 0.
  tag_class_ = tag_class::Universal;
  tag_ = 0;
}

bool Asn1BerIterator::HasElement() const noexcept {
  // The cursor may equal the data end after an element with empty contents, which is
  // still an element; failed reads are marked by the class 0, tag 0 pair instead.
  return data_begin_ && cursor_ <= data_end_ && !(tag_class_ == tag_class::Universal && tag_ == 0);
}

bool Asn1BerIterator::IsValid() const noexcept { return HasElement(); }

oxa::result_t Asn1BerIterator::ReadHeader() noexcept {
  if (cursor_ >= data_end_) {
    ClearElement();
    return oxa::eNotFound;
  }
  result_t r = ReadIdentifier();
  if (oxa::Failed(r)) {
    ClearElement();
    return r;
  }
  if (cursor_ >= data_end_) {
    ClearElement();
    return oxa::sFalse;
  }
  r = ReadLength();
  if (oxa::Failed(r)) {
    ClearElement();
    return r;
  }
  if (length_ > Remaining(cursor_, data_end_)) {
    ClearElement();
    return oxa::eInvalidSize;
  }
  content_end_ = cursor_ + length_;
  return oxa::sOk;
}

oxa::result_t Asn1BerIterator::ReadIdentifier() noexcept {
  if (cursor_ >= data_end_) return oxa::eBufferTooSmall;
  const std::uint8_t first = *cursor_++;
  tag_class_ = static_cast<tag_class>(first >> 6);
  constructed_ = (first & 0x20) != 0;
  tag_ = first & 0x1f;
  if (tag_ != 0x1f) return oxa::sOk;

  tag_ = 0;
  int octets = 0;
  for (;;) {
    if (cursor_ >= data_end_) return oxa::eBufferTooSmall;
    const std::uint8_t octet = *cursor_++;
    ++octets;
    tag_ = octets <= kMaxTagOctets ? (tag_ << 7) | (octet & 0x7f) : 0;
    if ((octet & 0x80) == 0) return oxa::sOk;
  }
}

oxa::result_t Asn1BerIterator::ReadLength() noexcept {
  if (cursor_ >= data_end_) return oxa::eBufferTooSmall;
  const std::uint8_t first = *cursor_++;
  if ((first & 0x80) == 0) {
    length_ = first;
    return oxa::sOk;
  }
  const int count = first & 0x7f;
  if (count == 0) return ScanIndefiniteLength();
  if (count > 4) return oxa::eNotSupported;
  std::uint32_t length = 0;
  for (int i = 0; i < count; ++i) {
    if (cursor_ >= data_end_) return oxa::eBufferTooSmall;
    length = (length << 8) | *cursor_++;
  }
  if (cursor_ >= data_end_) return oxa::eBufferTooSmall;
  length_ = length;
  return oxa::sOk;
}

oxa::result_t Asn1BerIterator::ScanIndefiniteLength() noexcept {
  // The cursor lies one past the element's own 0x80 octet, where its contents start.
  // The scan walks (identifier, length) pairs from there at depth 1 until the
  // end-of-contents pair that closes the element; that pair belongs to the contents.
  // Starting after the element's own header keeps a multi-octet identifier of the
  // element itself from being misread as a length.
  if (cursor_ >= data_end_) return oxa::eUnexpected;
  const std::uint8_t* p = cursor_;
  std::uint32_t depth = 1;
  while (depth != 0) {
    if (Remaining(p, data_end_) < 2) return oxa::eUnexpected;
    const std::uint8_t identifier = p[0];
    const std::uint8_t length = p[1];
    p += 2;
    if (identifier == 0 && length == 0) {
      --depth;
    } else if (length == 0x80) {
      ++depth;
    } else if (length < 0x80) {
      if (length > Remaining(p, data_end_)) return oxa::eUnexpected;
      p += length;
    } else {
      const std::size_t count = length & 0x7f;
      if (count > 4 || count > Remaining(p, data_end_)) return oxa::eUnexpected;
      std::uint64_t size = 0;
      for (std::size_t i = 0; i < count; ++i) size = (size << 8) | *p++;
      if (size > Remaining(p, data_end_)) return oxa::eUnexpected;
      p += size;
    }
  }
  const std::size_t size = Remaining(cursor_, p);
  if (size > UINT32_MAX) return oxa::eUnexpected;
  length_ = static_cast<std::uint32_t>(size);
  return oxa::sOk;
}

oxa::result_t Asn1BerIterator::Next() noexcept {
  if (!data_begin_) return oxa::eInvalidState;
  if (cursor_ >= data_end_) return oxa::eNotReady;
  cursor_ = element_start_ = content_end_;
  return ReadHeader();
}

oxa::result_t Asn1BerIterator::GetChildren(Asn1BerIterator& child) const noexcept {
  if (!HasElement()) return oxa::eInvalidState;
  child.data_begin_ = child.cursor_ = child.element_start_ = child.content_end_ = cursor_;
  child.data_end_ = content_end_;
  child.ClearElement();
  return child.ReadHeader();
}

oxa::result_t Asn1BerIterator::GetContent(byte_range_t& content) const noexcept {
  if (!HasElement()) return oxa::eInvalidState;
  content = byte_range_t(cursor_, content_end_);
  return oxa::sOk;
}

oxa::result_t Asn1BerIterator::GetRawItem(byte_range_t& item) const noexcept {
  if (!HasElement()) return oxa::eInvalidState;
  item = byte_range_t(element_start_, content_end_);
  return oxa::sOk;
}

oxa::result_t Asn1BerIterator::GetValue(variant_t& value) const {
  if (!data_begin_ || cursor_ > data_end_) return oxa::eInvalidState;
  if (tag_class_ != tag_class::Universal) return oxa::eNotSupported;
  if (tag_ == 0) return oxa::eInvalidState;

  const std::uint8_t* content = cursor_;
  const std::uint32_t size = length_;
  const char* text = reinterpret_cast<const char*>(content);

  switch (tag_) {
    case kTagBoolean:
      if (size != 1) return oxa::eInvalidSize;
      value.set(content[0] != 0);
      return oxa::sOk;
    case kTagInteger:
    case kTagEnumerated: {
      if (size == 0) return oxa::eInvalidSize;
      if (size > 8) {
        value.set(byte_vector_t(content, content + size));
        return oxa::sOk;
      }
      // Two's complement, sign-extended from the top bit of the first octet.
      std::uint64_t bits = (content[0] & 0x80) ? ~std::uint64_t(0) : 0;
      for (std::uint32_t i = 0; i < size; ++i) bits = (bits << 8) | content[i];
      value.set(static_cast<std::int64_t>(bits));
      return oxa::sOk;
    }
    case OctetString:
      return GetOctetString(value);
    case kTagNull:
      if (size != 0) return oxa::eInvalidSize;
      value.set_null();
      return oxa::sOk;
    case ObjectIdentifier:
      return ObjectIdentifierToString(byte_range_t(content, content + size), value);
    case kTagUtf8String: {
      value.set(oxa::string16_t());
      if (constructed_) return oxa::eNotImplemented;
      oxa::string16_t converted;
      const result_t r = oxa::detail::ConvertToContainer<oxa::text::Utf8CharConverter, oxa::text::Utf16CharConverter>::Do(
          oxa::types::range_t<const char*>(text, text + size), converted, 0);
      if (oxa::Failed(r)) return r;
      value.set(std::move(converted));
      return oxa::sOk;
    }
    case UtcTime:
    case GeneralizedTime:
      return GetTime(value);
    case kTagBmpString: {
      value.set(oxa::string16_t());
      if (constructed_) return oxa::eNotImplemented;
      oxa::string16_t converted;
      converted.reserve(size / 2);
      for (std::uint32_t i = 0; i + 1 < size; i += 2)
        converted += static_cast<char16_t>((content[i] << 8) | content[i + 1]);
      value.set(std::move(converted));
      return oxa::sOk;
    }
    default:
      if (!IsNarrowStringTag(tag_)) return oxa::eNotSupported;
      value.set(oxa::string8_t());
      if (constructed_) return oxa::eNotImplemented;
      value.set_string8(text, size);
      return oxa::sOk;
  }
}

oxa::result_t Asn1BerIterator::GetOctetString(variant_t& value) const {
  value.set(byte_vector_t());
  if (!constructed_) {
    if (length_ != 0) value.set(byte_vector_t(cursor_, content_end_));
    return oxa::sOk;
  }
  if (length_ == 0) return oxa::sOk;

  // BER constructed form: primitive OCTET STRING segments up to the end-of-contents
  // element, which only the indefinite-length form carries.
  Asn1BerIterator child;
  result_t r = GetChildren(child);
  if (oxa::Failed(r)) return r;
  byte_vector_t collected;
  for (;;) {
    if (r == oxa::sOk && child.tag_class_ == tag_class::Universal && child.tag_ == 0 && child.length_ == 0) break;
    if (!child.IsValid() || !child.IsType(tag_class::Universal, OctetString) || child.constructed_)
      return oxa::eNotSupported;
    collected.append(child.cursor_, child.content_end_);
    r = child.Next();
    if (oxa::Failed(r)) return r;
  }
  value.set(std::move(collected));
  return oxa::sOk;
}

oxa::result_t Asn1BerIterator::GetTime(variant_t& value) const {
  value.set(oxa::string8_t());
  if (constructed_) return oxa::eNotImplemented;

  TimeText text(reinterpret_cast<const char*>(cursor_), length_);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int sign = 0, zone_hours = 0, zone_minutes = 0, milliseconds = 0, microseconds = 0;
  bool utc = false;

  result_t r = text.TwoDigits(year);
  if (oxa::Succeeded(r) && tag_ == GeneralizedTime) {
    int low = 0;
    r = text.TwoDigits(low);
    year = year * 100 + low;
  }
  if (oxa::Succeeded(r)) r = text.TwoDigits(month);
  if (oxa::Succeeded(r) && month == 0) r = oxa::eInvalidArgument;
  if (oxa::Succeeded(r)) r = text.TwoDigits(day);
  if (oxa::Succeeded(r)) r = text.TwoDigits(hour);
  if (oxa::Succeeded(r)) r = text.TwoDigits(minute);
  if (oxa::Failed(r)) return r;
  if (text.AtEnd()) return oxa::eBufferTooSmall;

  r = text.Zone(utc, sign, zone_hours, zone_minutes);
  if (r == oxa::sFalse) {
    r = text.TwoDigits(second);
    if (oxa::Succeeded(r) && !text.AtEnd()) {
      r = text.Zone(utc, sign, zone_hours, zone_minutes);
      if (r == oxa::sFalse) {
        // Any character other than a zone or a fraction after the seconds: local time,
        // the rest is ignored.
        r = oxa::sOk;
        if (text.Peek() == '.') {
          text.Skip();
          if (text.AtEnd()) return oxa::eBufferTooSmall;
          text.Fraction(milliseconds, microseconds);
          if (!text.AtEnd()) {
            r = text.Zone(utc, sign, zone_hours, zone_minutes);
            if (r == oxa::sFalse) r = oxa::eInvalidArgument;
          }
        }
      }
    }
  }
  if (oxa::Failed(r)) return r;

  if (tag_ == UtcTime) year += year < 50 ? 2000 : 1900;
  std::int64_t time = utc ? oxa::datetime::TimeFromComponents(second, minute, hour, day, month - 1, year - 1900)
                          : oxa::datetime::LocalTimeFromComponents(second, minute, hour, day, month - 1, year - 1900);
  time += static_cast<std::int64_t>(milliseconds) * 10000 + static_cast<std::int64_t>(microseconds) * 10;
  // The text shows local time ahead of (+) or behind (-) UTC.
  time -= sign * (static_cast<std::int64_t>(zone_hours) * 60 + zone_minutes) * 600000000;
  value.set_datetime(time + oxa::datetime::kEpochDifference);
  return oxa::sOk;
}

oxa::result_t Asn1BerIterator::ObjectIdentifierToString(byte_range_t content, variant_t& text) {
  oxa::string8_t out;
  result_t r = oxa::sOk;
  bool first = true;
  std::uint32_t subidentifier = 0;
  int octets = 0;
  char buffer[32];
  for (const std::uint8_t* p = content.begin(); p != content.end(); ++p) {
    if (octets == kMaxSubidentifierOctets) {
      r = oxa::eNotSupported;
      break;
    }
    subidentifier = (subidentifier << 7) | (*p & 0x7f);
    ++octets;
    if (*p & 0x80) continue;
    int written;
    if (first) {
      const std::uint32_t arc = subidentifier < 40 ? 0 : subidentifier < 80 ? 1 : 2;
      written = std::snprintf(buffer, sizeof(buffer), "%u.%u", arc, subidentifier - 40 * arc);
      first = false;
    } else {
      written = std::snprintf(buffer, sizeof(buffer), ".%u", subidentifier);
    }
    out.append(buffer, static_cast<oxa::string8_t::size_type>(written));
    subidentifier = 0;
    octets = 0;
  }
  // An unfinished last subidentifier is dropped.
  text.set(std::move(out));
  return r;
}

oxa::result_t Asn1BerIterator::ObjectIdentifierFromString(const char* text, byte_vector_t& encoded) {
  if (!text) return oxa::eInvalidArgument;
  const char* p = text;
  if (*p == '\0') return oxa::sOk;
  std::uint64_t first = 0;
  int index = 0;
  for (;;) {
    if (!IsDigit(*p)) return oxa::eInvalidArgument;
    std::uint64_t component = 0;
    while (IsDigit(*p)) {
      component = component * 10 + static_cast<std::uint64_t>(*p - '0');
      ++p;
      if (component > kMaxOidComponent && (IsDigit(*p) || *p == '.')) return oxa::eBufferTooSmall;
    }
    if (*p != '.' && *p != '\0') return oxa::eInvalidArgument;
    if (index == 0) {
      first = component;
    } else if (index == 1) {
      const std::uint64_t combined = first * 40 + component;
      if (combined > 255) return oxa::eInvalidArgument;
      AppendBase128(combined, encoded);
    } else {
      AppendBase128(component, encoded);
    }
    ++index;
    if (*p == '\0') return oxa::sOk;
    ++p;
    if (*p == '\0') return oxa::sOk;  // one trailing point ends the text
  }
}

}  // namespace ostrin::util::asn1
