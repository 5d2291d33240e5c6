// Code-point sweeps behind the framework's text conversions.
#include "oxa/rtl/text_conversion.h"

#include <climits>
#include <cstring>
#include <cwchar>

namespace oxa {
namespace text {
namespace {

constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

bool IsHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Reads one code point from UTF-16: a high surrogate followed by a low one is joined,
// any other unit (a lone surrogate included) stands for itself.
std::uint32_t NextUtf16(const char16_t*& p, const char16_t* end) {
  const std::uint32_t u = *p++;
  if (IsHighSurrogate(u) && p != end && IsLowSurrogate(*p)) {
    const std::uint32_t low = *p++;
    return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
  }
  return u;
}

// Writes one code point (at most 0x10FFFF) as one or two UTF-16 units.
char16_t* PutUtf16(std::uint32_t cp, char16_t* out) {
  if (cp > 0xFFFF) {
    *out++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    *out++ = static_cast<char16_t>(cp);
  }
  return out;
}

std::size_t Utf16Units(std::uint32_t cp) { return cp > 0xFFFF ? 2 : 1; }

// Decodes one multibyte character with a fresh state. Returns its byte length, or 0 when
// it is invalid, incomplete or decodes to a code point above 0x10FFFF. A zero byte is one
// character decoding to 0 without calling the converter.
std::size_t DecodeMb(const char* p, const char* end, std::uint32_t* cp) {
  if (*p == '\0') {
    *cp = 0;
    return 1;
  }
  std::mbstate_t state{};
  wchar_t wc = 0;
  const std::size_t n = std::mbrtowc(&wc, p, static_cast<std::size_t>(end - p), &state);
  if (n == 0 || n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return 0;
  const auto value = static_cast<std::uint32_t>(wc);
  if (value > kMaxCodePoint) return 0;
  *cp = value;
  return n;
}

// Encodes one code point with a fresh state into buf (MB_LEN_MAX bytes). Returns the
// byte count, or -1 when the code point has no multibyte form.
std::size_t EncodeMb(std::uint32_t cp, char* buf) {
  if (cp == 0) {
    buf[0] = '\0';
    return 1;
  }
  std::mbstate_t state{};
  return std::wcrtomb(buf, static_cast<wchar_t>(cp), &state);
}

}  // namespace

std::uint32_t Utf8CharConverter::DecodeChar(const char* p, const char* end, std::uint32_t* code_point) noexcept {
  if (p >= end) return 0;
  const auto lead = static_cast<unsigned char>(*p);
  std::uint32_t length;
  std::uint32_t cp;
  std::uint32_t min;
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < length) return 0;
  for (std::uint32_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    // A following byte that is not 10xxxxxx would swallow the start of the next
    // character; an overlong form would smuggle in characters such as "/" or a zero.
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min) return 0;
  *code_point = cp;
  return length;
}

std::uint32_t Utf8CharConverter::EncodedLength(std::uint32_t cp) noexcept {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

std::uint32_t Utf8CharConverter::EncodeChar(std::uint32_t cp, char* out) noexcept {
  auto* o = reinterpret_cast<unsigned char*>(out);
  if (cp < 0x80) {
    o[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
  o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
  o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

// --- multibyte <-> UTF-16 -------------------------------------------------------------

result_t CountMbToUtf16(const char* begin, const char* end, std::size_t* count) noexcept {
  std::size_t n = 0;
  for (const char* p = begin; p < end;) {
    std::uint32_t cp = 0;
    const std::size_t len = DecodeMb(p, end, &cp);
    if (len == 0) return eInvalidArgument;
    n += Utf16Units(cp);
    p += len;
  }
  *count = n;
  return sOk;
}

void WriteMbToUtf16(const char* begin, const char* end, char16_t* out) noexcept {
  for (const char* p = begin; p < end;) {
    std::uint32_t cp = 0;
    const std::size_t len = DecodeMb(p, end, &cp);
    if (len == 0) return;  // counted before: cannot happen
    out = PutUtf16(cp, out);
    p += len;
  }
}

result_t CountUtf16ToMb(const char16_t* begin, const char16_t* end, std::size_t* count) noexcept {
  std::size_t n = 0;
  char buf[MB_LEN_MAX];
  for (const char16_t* p = begin; p < end;) {
    const std::size_t len = EncodeMb(NextUtf16(p, end), buf);
    if (len == static_cast<std::size_t>(-1)) return eInvalidArgument;
    n += len;
  }
  *count = n;
  return sOk;
}

void WriteUtf16ToMb(const char16_t* begin, const char16_t* end, char* out) noexcept {
  char buf[MB_LEN_MAX];
  for (const char16_t* p = begin; p < end;) {
    const std::size_t len = EncodeMb(NextUtf16(p, end), buf);
    if (len == static_cast<std::size_t>(-1)) return;
    std::memcpy(out, buf, len);
    out += len;
  }
}

// --- UTF-8 <-> UTF-16 -----------------------------------------------------------------

result_t CountUtf8ToUtf16(const char* begin, const char* end, std::size_t* count) noexcept {
  std::size_t n = 0;
  for (const char* p = begin; p < end;) {
    std::uint32_t cp = 0;
    const std::uint32_t len = Utf8CharConverter::DecodeChar(p, end, &cp);
    if (len == 0 || cp > kMaxCodePoint) return eInvalidArgument;
    n += Utf16Units(cp);
    p += len;
  }
  *count = n;
  return sOk;
}

void WriteUtf8ToUtf16(const char* begin, const char* end, char16_t* out) noexcept {
  for (const char* p = begin; p < end;) {
    std::uint32_t cp = 0;
    const std::uint32_t len = Utf8CharConverter::DecodeChar(p, end, &cp);
    if (len == 0 || cp > kMaxCodePoint) return;
    out = PutUtf16(cp, out);
    p += len;
  }
}

std::size_t CountUtf16ToUtf8(const char16_t* begin, const char16_t* end) noexcept {
  std::size_t n = 0;
  for (const char16_t* p = begin; p < end;) n += Utf8CharConverter::EncodedLength(NextUtf16(p, end));
  return n;
}

void WriteUtf16ToUtf8(const char16_t* begin, const char16_t* end, char* out) noexcept {
  for (const char16_t* p = begin; p < end;) out += Utf8CharConverter::EncodeChar(NextUtf16(p, end), out);
}

// --- UTF-32 ---------------------------------------------------------------------------

result_t CountUtf32ToUtf16(const char32_t* begin, const char32_t* end, std::size_t* count) noexcept {
  std::size_t n = 0;
  for (const char32_t* p = begin; p < end; ++p) {
    if (static_cast<std::uint32_t>(*p) > kMaxCodePoint) return eInvalidArgument;
    n += Utf16Units(*p);
  }
  *count = n;
  return sOk;
}

void WriteUtf32ToUtf16(const char32_t* begin, const char32_t* end, char16_t* out) noexcept {
  for (const char32_t* p = begin; p < end; ++p) out = PutUtf16(static_cast<std::uint32_t>(*p), out);
}

std::size_t CountUtf16ToUtf32(const char16_t* begin, const char16_t* end) noexcept {
  std::size_t n = 0;
  for (const char16_t* p = begin; p < end; ++n) NextUtf16(p, end);
  return n;
}

void WriteUtf16ToUtf32(const char16_t* begin, const char16_t* end, char32_t* out) noexcept {
  for (const char16_t* p = begin; p < end;) *out++ = static_cast<char32_t>(NextUtf16(p, end));
}

result_t CountUtf32ToMb(const char32_t* begin, const char32_t* end, std::size_t* count) noexcept {
  std::size_t n = 0;
  char buf[MB_LEN_MAX];
  for (const char32_t* p = begin; p < end; ++p) {
    if (static_cast<std::uint32_t>(*p) > kMaxCodePoint) return eInvalidArgument;
    const std::size_t len = EncodeMb(static_cast<std::uint32_t>(*p), buf);
    if (len == static_cast<std::size_t>(-1)) return eInvalidArgument;
    n += len;
  }
  *count = n;
  return sOk;
}

void WriteUtf32ToMb(const char32_t* begin, const char32_t* end, char* out) noexcept {
  char buf[MB_LEN_MAX];
  for (const char32_t* p = begin; p < end; ++p) {
    const std::size_t len = EncodeMb(static_cast<std::uint32_t>(*p), buf);
    if (len == static_cast<std::size_t>(-1)) return;
    std::memcpy(out, buf, len);
    out += len;
  }
}

result_t ConvertUtf32ToUtf16Buffer(types::range_t<const char32_t*> source, types::range_t<char16_t*> buffer,
                                   std::size_t index) noexcept {
  std::size_t n = 0;
  const result_t r = CountUtf32ToUtf16(source.begin(), source.end(), &n);
  if (Failed(r)) return r;
  const std::size_t room = buffer.size();
  if (index > room || room - index < n + 1) return eOutOfMemory;
  WriteUtf32ToUtf16(source.begin(), source.end(), buffer.begin() + index);
  buffer.begin()[index + n] = u'\0';
  return sOk;
}

result_t ConvertUtf32ToUtf16Buffer(types::range_t<const wchar_t*> source, types::range_t<char16_t*> buffer,
                                   std::size_t index) noexcept {
  static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide literals hold 32-bit code points");
  const auto* b = reinterpret_cast<const char32_t*>(source.begin());
  const auto* e = reinterpret_cast<const char32_t*>(source.end());
  return ConvertUtf32ToUtf16Buffer(types::range_t<const char32_t*>(b, e), buffer, index);
}

}  // namespace text
}  // namespace oxa
