#include "oxa/rtl/trace_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa {
namespace detail {

namespace {

constexpr std::uint32_t kGrowthStep = 512;

// Digits of value in base 8, 10 or 16 (lower case), written backwards into the end of
// buffer; returns the first digit.
char* FormatUnsigned(unsigned long long value, unsigned base, char* end) noexcept {
  static constexpr char kDigits[] = "0123456789abcdef";
  char* p = end;
  do {
    *--p = kDigits[value % base];
    value /= base;
  } while (value != 0);
  return p;
}

unsigned BaseOf(std::uint32_t flags) noexcept {
  if (flags & TraceStream::kOct) return 8;
  if (flags & TraceStream::kHex) return 16;
  return 10;
}

// Writes a signed or unsigned integer. In decimal a negative value is "-" and its
// magnitude; in octal and hexadecimal the value is written as unsigned of its own width
// (the caller passes it already reduced to that width).
void InsertInteger(TraceStream& s, bool negative, unsigned long long magnitude,
                   unsigned long long asUnsigned) noexcept {
  const unsigned base = BaseOf(s.flags());
  char digits[32];
  char* end = digits + sizeof digits;
  const char* prefix = "";
  char* first;
  if (base == 10) {
    first = FormatUnsigned(magnitude, 10, end);
    if (negative) prefix = "-";
  } else {
    first = FormatUnsigned(asUnsigned, base, end);
    if (s.flags() & TraceStream::kShowBase) prefix = base == 16 ? "0x" : "0";
  }
  s.Insert(prefix, static_cast<std::uint32_t>(std::strlen(prefix)), first,
           static_cast<std::uint32_t>(end - first));
}

template <class Signed>
void InsertSigned(TraceStream& s, Signed value) noexcept {
  using Unsigned = std::make_unsigned_t<Signed>;
  const bool negative = value < 0;
  const Unsigned u = static_cast<Unsigned>(value);
  const unsigned long long magnitude = negative ? static_cast<unsigned long long>(Unsigned(0) - u) : u;
  InsertInteger(s, negative, magnitude, u);
}

template <class Unsigned>
void InsertUnsigned(TraceStream& s, Unsigned value) noexcept {
  InsertInteger(s, false, value, value);
}

}  // namespace

bool TraceStream::Reserve(std::uint64_t needed) noexcept {
  if (!m_buffer) return false;
  if (needed <= m_capacity) return true;
  // The larger of twice the capacity and the length needed, in whole 512-byte steps.
  std::uint64_t grown = std::max<std::uint64_t>(std::uint64_t(m_capacity) * 2, needed);
  grown = (grown + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
  if (grown > 0xFFFFFFFFu || !m_tracer || m_tracer->CreateMessage(0, &m_buffer, static_cast<std::uint32_t>(grown)) != 0) {
    // The line is lost: nothing of it will be written.
    m_buffer = nullptr;
    m_capacity = 0;
    m_length = 0;
    return false;
  }
  m_capacity = static_cast<std::uint32_t>(grown);
  return true;
}

bool TraceStream::Append(const char* p, std::uint32_t n) noexcept {
  if (!m_buffer) return false;
  if (n == 0) return true;
  if (!Reserve(std::uint64_t(m_length) + n)) return false;
  std::memcpy(m_buffer + m_length, p, n);
  m_length += n;
  return true;
}

void TraceStream::Insert(const char* prefix, std::uint32_t prefixLength, const char* text,
                         std::uint32_t textLength) noexcept {
  const std::int64_t total = std::int64_t(prefixLength) + textLength;
  const std::int64_t padding = m_width > total ? m_width - total : 0;
  m_width = 0;
  auto pad = [&] {
    for (std::int64_t i = 0; i < padding; ++i)
      if (!Append(&m_fill, 1)) return;
  };
  const std::uint32_t adjust = m_flags & kAdjustField;
  if (adjust == kInternal) {
    Append(prefix, prefixLength);
    pad();
    Append(text, textLength);
  } else if (adjust == kLeft) {
    Append(prefix, prefixLength);
    Append(text, textLength);
    pad();
  } else {
    pad();
    Append(prefix, prefixLength);
    Append(text, textLength);
  }
}

void TraceStream::Commit() noexcept {
  if (!m_buffer || !m_tracer) return;
  char* buffer = m_buffer;
  m_buffer = nullptr;
  m_tracer->WriteMessage(buffer, static_cast<std::int32_t>(m_length));
}

void stream_insert(TraceStream& s, const char* prefix, const char* text) noexcept {
  if (!prefix) prefix = "";
  if (!text) text = "";
  s.Insert(prefix, static_cast<std::uint32_t>(std::strlen(prefix)), text,
           static_cast<std::uint32_t>(std::strlen(text)));
}

TraceStream& operator<<(TraceStream& s, const char* text) noexcept {
  stream_insert(s, "", text ? text : "(null)");
  return s;
}

TraceStream& operator<<(TraceStream& s, char c) noexcept {
  s.Insert("", 0, &c, 1);
  return s;
}

TraceStream& operator<<(TraceStream& s, bool value) noexcept { return s << (value ? 1 : 0); }
TraceStream& operator<<(TraceStream& s, int value) noexcept {
  InsertSigned(s, value);
  return s;
}
TraceStream& operator<<(TraceStream& s, unsigned int value) noexcept {
  InsertUnsigned(s, value);
  return s;
}
TraceStream& operator<<(TraceStream& s, long value) noexcept {
  InsertSigned(s, value);
  return s;
}
TraceStream& operator<<(TraceStream& s, unsigned long value) noexcept {
  InsertUnsigned(s, value);
  return s;
}
TraceStream& operator<<(TraceStream& s, long long value) noexcept {
  InsertSigned(s, value);
  return s;
}
TraceStream& operator<<(TraceStream& s, unsigned long long value) noexcept {
  InsertUnsigned(s, value);
  return s;
}
TraceStream& operator<<(TraceStream& s, short value) noexcept { return s << static_cast<int>(value); }
TraceStream& operator<<(TraceStream& s, unsigned short value) noexcept {
  return s << static_cast<unsigned int>(value);
}

TraceStream& operator<<(TraceStream& s, double value) noexcept {
  char text[512];
  const char* conversion = "%.*g";
  const std::uint32_t floatField = s.flags() & TraceStream::kFloatField;
  if (floatField == TraceStream::kFixed) conversion = "%.*f";
  else if (floatField == TraceStream::kScientific) conversion = "%.*e";
  int n = std::snprintf(text, sizeof text, conversion, static_cast<int>(s.precision()), value);
  if (n < 0) n = 0;
  if (n >= static_cast<int>(sizeof text)) n = sizeof text - 1;
  const bool negative = text[0] == '-';
  s.Insert(negative ? "-" : "", negative ? 1 : 0, text + (negative ? 1 : 0),
           static_cast<std::uint32_t>(n - (negative ? 1 : 0)));
  return s;
}

TraceStream& operator<<(TraceStream& s, const void* p) noexcept {
  char digits[32];
  char* end = digits + sizeof digits;
  char* first = FormatUnsigned(reinterpret_cast<std::uintptr_t>(p), 16, end);
  s.Insert("0x", 2, first, static_cast<std::uint32_t>(end - first));
  return s;
}

TraceStream& operator<<(TraceStream& s, std::ios_base& (*manipulator)(std::ios_base&)) noexcept {
  if (manipulator == &std::dec) s.setf(TraceStream::kDec, TraceStream::kBaseField);
  else if (manipulator == &std::hex) s.setf(TraceStream::kHex, TraceStream::kBaseField);
  else if (manipulator == &std::oct) s.setf(TraceStream::kOct, TraceStream::kBaseField);
  else if (manipulator == &std::showbase) s.setf(TraceStream::kShowBase);
  else if (manipulator == &std::noshowbase) s.unsetf(TraceStream::kShowBase);
  else if (manipulator == &std::left) s.setf(TraceStream::kLeft, TraceStream::kAdjustField);
  else if (manipulator == &std::right) s.setf(TraceStream::kRight, TraceStream::kAdjustField);
  else if (manipulator == &std::internal) s.setf(TraceStream::kInternal, TraceStream::kAdjustField);
  else if (manipulator == &std::fixed) s.setf(TraceStream::kFixed, TraceStream::kFloatField);
  else if (manipulator == &std::scientific) s.setf(TraceStream::kScientific, TraceStream::kFloatField);
  return s;
}

TraceStream& operator<<(TraceStream& s, trace_setw w) noexcept {
  s.width(w.width);
  return s;
}

TraceStream& operator<<(TraceStream& s, trace_setfill f) noexcept {
  s.fill(f.fill);
  return s;
}

}  // namespace detail

namespace {

constexpr char kConversionError[] = "<Exception display text conversion error>";

void AppendDisplayText(detail::TraceStream& s, const Exception& e) noexcept {
  try {
    const string16_t text = e.DisplayText();
    std::string narrow;
    if (Succeeded(text::Convert(text, narrow))) {
      s.Append(narrow.data(), static_cast<std::uint32_t>(narrow.size()));
      return;
    }
  } catch (...) {
  }
  s.Append(kConversionError, sizeof kConversionError - 1);
}

}  // namespace

detail::TraceStream& operator<<(detail::TraceStream& s, const Exception& e) noexcept {
  AppendDisplayText(s, e);
  for (const Exception* inner = e.Inner(); inner; inner = inner->Inner()) {
    s.Append(";", 1);
    AppendDisplayText(s, *inner);
  }
  return s;
}

}  // namespace oxa
