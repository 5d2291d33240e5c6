// Conversions between the platform's multibyte encoding (the process's current C locale,
// UTF-8 on every host), UTF-8, UTF-16 and UTF-32.
//
// Every container conversion runs in two sweeps: the first counts the output and
// validates the input, the second writes. The target is resized to index + count (new
// room zero-filled) and the text is written from index on. On failure the target keeps
// the length it had. Results: 0, 0x80000046 for text that does not convert, 0x80000041
// when the target cannot grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <type_traits>

#include "oxa/rtl/range.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace oxa {
namespace text {

// Code-unit codecs; used as tags naming the source and target encodings.

// The multibyte encoding of the current C locale (mbrtowc / wcrtomb, one character at a
// time with a fresh state).
struct MbCharConverter {
  using char_type = char;
};

// UTF-8 regardless of the locale.
struct Utf8CharConverter {
  using char_type = char;
  // Decodes one sequence at p (before end) into *code_point. Returns its length (1 to 4),
  // or 0 when the lead byte is invalid, the sequence runs past end, a following byte is
  // not of the form 10xxxxxx, or the sequence is an overlong form of a shorter one.
  static std::uint32_t DecodeChar(const char* p, const char* end, std::uint32_t* code_point) noexcept;
  // Number of bytes of a code point (1 to 4; lone surrogates take 3).
  static std::uint32_t EncodedLength(std::uint32_t code_point) noexcept;
  // Writes the bytes of a code point; returns their number.
  static std::uint32_t EncodeChar(std::uint32_t code_point, char* out) noexcept;
};

namespace detail {
template <class C>
struct Utf16CharConverterBase {
  using char_type = C;
};
}  // namespace detail

using Utf16CharConverter = detail::Utf16CharConverterBase<char16_t>;

// The name under which callers spell the framework UTF-16 string in casts.
using u16string = oxa::string16_t;

// --- raw sweeps (pointer ranges; the output buffer must hold the counted units) --------

// Multibyte to UTF-16: counts units into *count.
result_t CountMbToUtf16(const char* begin, const char* end, std::size_t* count) noexcept;
void WriteMbToUtf16(const char* begin, const char* end, char16_t* out) noexcept;
// UTF-16 to multibyte: counts bytes.
result_t CountUtf16ToMb(const char16_t* begin, const char16_t* end, std::size_t* count) noexcept;
void WriteUtf16ToMb(const char16_t* begin, const char16_t* end, char* out) noexcept;
// UTF-8 to UTF-16.
result_t CountUtf8ToUtf16(const char* begin, const char* end, std::size_t* count) noexcept;
void WriteUtf8ToUtf16(const char* begin, const char* end, char16_t* out) noexcept;
// UTF-16 to UTF-8 (never fails: lone surrogates take their three-byte form).
std::size_t CountUtf16ToUtf8(const char16_t* begin, const char16_t* end) noexcept;
void WriteUtf16ToUtf8(const char16_t* begin, const char16_t* end, char* out) noexcept;
// UTF-32 to UTF-16: 0x80000046 for a code point above 0x10FFFF.
result_t CountUtf32ToUtf16(const char32_t* begin, const char32_t* end, std::size_t* count) noexcept;
void WriteUtf32ToUtf16(const char32_t* begin, const char32_t* end, char16_t* out) noexcept;
// UTF-16 to UTF-32: surrogate pairs joined, any other unit taken by its value.
std::size_t CountUtf16ToUtf32(const char16_t* begin, const char16_t* end) noexcept;
void WriteUtf16ToUtf32(const char16_t* begin, const char16_t* end, char32_t* out) noexcept;
// UTF-32 to multibyte.
result_t CountUtf32ToMb(const char32_t* begin, const char32_t* end, std::size_t* count) noexcept;
void WriteUtf32ToMb(const char32_t* begin, const char32_t* end, char* out) noexcept;

// Writes the UTF-16 form of a UTF-32 text and a terminating zero into buffer from index
// on. Returns 0; 0x80000041 when the buffer cannot hold the text and its terminator;
// 0x80000046 for a code point above 0x10FFFF. Builds the framework's constant texts from
// wide literals.
result_t ConvertUtf32ToUtf16Buffer(types::range_t<const char32_t*> source, types::range_t<char16_t*> buffer,
                                   std::size_t index) noexcept;
result_t ConvertUtf32ToUtf16Buffer(types::range_t<const wchar_t*> source, types::range_t<char16_t*> buffer,
                                   std::size_t index) noexcept;
inline result_t ConvertUtf32ToUtf16(types::range_t<const char32_t*> source, types::range_t<char16_t*> buffer,
                                    std::size_t index) noexcept {
  return ConvertUtf32ToUtf16Buffer(source, buffer, index);
}
inline result_t ConvertUtf32ToUtf16(types::range_t<const wchar_t*> source, types::range_t<char16_t*> buffer,
                                    std::size_t index) noexcept {
  return ConvertUtf32ToUtf16Buffer(source, buffer, index);
}

}  // namespace text

namespace detail {

// Resizes target to n elements (zero fill); false when it cannot grow.
template <class Target>
bool resize_target(Target& target, std::size_t n) noexcept {
  try {
    using size_type = typename Target::size_type;
    if (n > static_cast<std::size_t>(static_cast<size_type>(-1))) return false;
    target.resize(static_cast<size_type>(n));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// Runs a counted conversion into target at index.
template <class Target, class Count, class Write>
result_t convert_into(Target& target, std::size_t index, Count count, Write write) noexcept {
  std::size_t n = 0;
  const result_t r = count(&n);
  if (Failed(r)) return r;
  if (n > static_cast<std::size_t>(-1) - index) return eOutOfMemory;
  if (!resize_target(target, index + n)) return eOutOfMemory;
  write(target.data() + index);
  return sOk;
}

template <class From, class To>
struct ConvertToContainer;

template <>
struct ConvertToContainer<text::MbCharConverter, text::Utf16CharConverter> {
  template <class Target>
  static result_t Do(types::range_t<const char*> source, Target& target, std::size_t index) noexcept {
    return convert_into(
        target, index, [&](std::size_t* n) { return text::CountMbToUtf16(source.begin(), source.end(), n); },
        [&](char16_t* out) { text::WriteMbToUtf16(source.begin(), source.end(), out); });
  }
};

template <>
struct ConvertToContainer<text::Utf16CharConverter, text::MbCharConverter> {
  template <class Target>
  static result_t Do(types::range_t<const char16_t*> source, Target& target, std::size_t index) noexcept {
    return convert_into(
        target, index, [&](std::size_t* n) { return text::CountUtf16ToMb(source.begin(), source.end(), n); },
        [&](char* out) { text::WriteUtf16ToMb(source.begin(), source.end(), out); });
  }
};

template <>
struct ConvertToContainer<text::Utf8CharConverter, text::Utf16CharConverter> {
  template <class Target>
  static result_t Do(types::range_t<const char*> source, Target& target, std::size_t index) noexcept {
    return convert_into(
        target, index, [&](std::size_t* n) { return text::CountUtf8ToUtf16(source.begin(), source.end(), n); },
        [&](char16_t* out) { text::WriteUtf8ToUtf16(source.begin(), source.end(), out); });
  }
};

template <>
struct ConvertToContainer<text::Utf16CharConverter, text::Utf8CharConverter> {
  template <class Target>
  static result_t Do(types::range_t<const char16_t*> source, Target& target, std::size_t index) noexcept {
    return convert_into(
        target, index,
        [&](std::size_t* n) {
          *n = text::CountUtf16ToUtf8(source.begin(), source.end());
          return sOk;
        },
        [&](char* out) { text::WriteUtf16ToUtf8(source.begin(), source.end(), out); });
  }
};

}  // namespace detail

namespace text {

namespace cast_detail {

template <class T>
types::range_t<const typename T::value_type*> whole(const T& s) noexcept {
  return {s.data(), s.data() + s.size()};
}
inline types::range_t<const char*> whole(const char* s) noexcept {
  if (!s) return {s, s};
  return {s, s + std::char_traits<char>::length(s)};
}

template <class R>
R checked(result_t r, R&& value) {
  if (Failed(r)) throw std::bad_cast();
  return std::move(value);
}

template <class To, class From>
struct caster;

// Multibyte to UTF-16 framework string.
template <class From>
struct mb_to_u16 {
  static string16_t apply(const From& from) {
    string16_t out;
    return checked(oxa::detail::ConvertToContainer<MbCharConverter, Utf16CharConverter>::Do(whole(from), out, 0),
                   std::move(out));
  }
};
template <>
struct caster<string16_t, const char*> : mb_to_u16<const char*> {};
template <>
struct caster<string16_t, std::string> : mb_to_u16<std::string> {};
template <>
struct caster<string16_t, string8_t> : mb_to_u16<string8_t> {};
template <>
struct caster<string16_t, std::string_view> : mb_to_u16<std::string_view> {};

// UTF-16 framework string to multibyte.
template <class To>
struct u16_to_mb {
  static To apply(const string16_t& from) {
    To out;
    return checked(oxa::detail::ConvertToContainer<Utf16CharConverter, MbCharConverter>::Do(whole(from), out, 0),
                   std::move(out));
  }
};
template <>
struct caster<std::string, string16_t> : u16_to_mb<std::string> {};
template <>
struct caster<string8_t, string16_t> : u16_to_mb<string8_t> {};

// UTF-16 framework string to wide (32-bit code points) and back.
template <>
struct caster<std::wstring, string16_t> {
  static std::wstring apply(const string16_t& from) {
    std::wstring out(CountUtf16ToUtf32(from.begin(), from.end()), L'\0');
    WriteUtf16ToUtf32(from.begin(), from.end(), reinterpret_cast<char32_t*>(out.data()));
    return out;
  }
};
template <>
struct caster<string16_t, std::wstring> {
  static string16_t apply(const std::wstring& from) {
    const auto* b = reinterpret_cast<const char32_t*>(from.data());
    std::size_t n = 0;
    if (Failed(CountUtf32ToUtf16(b, b + from.size(), &n)) || n > string16_t::max_size()) throw std::bad_cast();
    string16_t out;
    out.resize(static_cast<std::uint32_t>(n));
    WriteUtf32ToUtf16(b, b + from.size(), out.data());
    return out;
  }
};
// Wide to multibyte.
template <>
struct caster<std::string, std::wstring> {
  static std::string apply(const std::wstring& from) {
    const auto* b = reinterpret_cast<const char32_t*>(from.data());
    std::size_t n = 0;
    if (Failed(CountUtf32ToMb(b, b + from.size(), &n))) throw std::bad_cast();
    std::string out(n, '\0');
    WriteUtf32ToMb(b, b + from.size(), out.data());
    return out;
  }
};

// Byte-for-byte copies between narrow strings; a failure to grow is a bad cast.
template <class To, class From>
struct byte_copy {
  static To apply(const From& from) {
    try {
      auto r = whole(from);
      To out;
      out.append(r.begin(), static_cast<typename To::size_type>(r.size()));
      return out;
    } catch (const std::bad_alloc&) {
      throw std::bad_cast();
    } catch (const std::length_error&) {
      throw std::bad_cast();
    }
  }
};
template <>
struct caster<string8_t, std::string> : byte_copy<string8_t, std::string> {};
template <>
struct caster<string8_t, const char*> : byte_copy<string8_t, const char*> {};
template <>
struct caster<string8_t, std::string_view> : byte_copy<string8_t, std::string_view> {};
template <>
struct caster<std::string, string8_t> {
  static std::string apply(const string8_t& from) { return std::string(from.data(), from.size()); }
};
template <>
struct caster<string8_t, types::range_t<const char*>> {
  static string8_t apply(const types::range_t<const char*>& from) {
    try {
      return string8_t(from);
    } catch (const std::bad_alloc&) {
      throw std::bad_cast();
    } catch (const std::length_error&) {
      throw std::bad_cast();
    }
  }
};

template <class T>
using normalized_t = std::conditional_t<std::is_convertible_v<const T&, const char*> &&
                                            !std::is_class_v<std::remove_cv_t<T>>,
                                        const char*, std::remove_cv_t<T>>;

}  // namespace cast_detail

// Converts between the framework's strings and standard strings; a text that does not
// convert throws std::bad_cast. Narrow texts are in the locale's multibyte encoding
// (UTF-8 on every host). Cast<string16_t>(nullptr-valued const char*) gives "".
template <class To, class From>
To Cast(const From& from) {
  return cast_detail::caster<To, cast_detail::normalized_t<From>>::apply(from);
}

// Converts a whole text into out (replacing its contents) with the named codecs;
// returns the conversion's result code.
template <class From, class To, class Source, class Target>
result_t ConvertEx(const Source& source, Target& out) noexcept {
  return oxa::detail::ConvertToContainer<From, To>::Do(cast_detail::whole(source), out, 0);
}

// Multibyte conversions of whole texts.
template <class Target>
result_t Convert(const string16_t& source, Target& out) noexcept {
  return ConvertEx<Utf16CharConverter, MbCharConverter>(source, out);
}
inline result_t Convert(const char* source, string16_t& out) noexcept {
  return ConvertEx<MbCharConverter, Utf16CharConverter>(source, out);
}
inline result_t Convert(const std::string& source, string16_t& out) noexcept {
  return ConvertEx<MbCharConverter, Utf16CharConverter>(source, out);
}
inline result_t Convert(const string8_t& source, string16_t& out) noexcept {
  return ConvertEx<MbCharConverter, Utf16CharConverter>(source, out);
}

// A message text kept as a wide literal and converted to UTF-16 once, on first use,
// into a static buffer; the conversion writes the same units whichever thread runs it.
template <std::size_t N>
class Utf16Literal {
 public:
  explicit constexpr Utf16Literal(const wchar_t (&literal)[N]) noexcept : literal_(literal) {}
  const char16_t* c_str() const noexcept {
    std::call_once(once_, [this] {
      ConvertUtf32ToUtf16Buffer(types::range_t<const wchar_t*>(literal_, literal_ + N - 1),
                                types::range_t<char16_t*>(buffer_, buffer_ + 2 * N), 0);
    });
    return buffer_;
  }
  operator const char16_t*() const noexcept { return c_str(); }  // NOLINT

 private:
  const wchar_t* literal_;
  mutable std::once_flag once_;
  mutable char16_t buffer_[2 * N] = {};
};

}  // namespace text
}  // namespace oxa
