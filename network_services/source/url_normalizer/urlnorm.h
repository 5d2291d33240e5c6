// The normalisation core of the URL normalizer: a URL as 32-bit code points and a word of
// UrlOptions in, the kept components rewritten by the component rules and written out in
// the technical (ASCII, non-ASCII percent-encoded), plain (UTF-8) or UTF-16 form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "oxa/itracer.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace network_services::url_normalizer {

enum UrlOptions : std::uint32_t {
  DecodePercent = 0x1,
  KeepScheme = 0x2,
  KeepUserName = 0x4,
  KeepPassword = 0x8,
  KeepPath = 0x10,
  KeepPort = 0x20,
  KeepQuery = 0x40,
  KeepFragment = 0x80,
  // Every preset sets it; a leading "www." of the host is never removed by this core.
  KeepWww = 0x100,
  NormalizePath = 0x200,
  HostToAscii = 0x400,
  HostToUnicode = 0x800,
  LenientScheme = 0x1000,
  // Set by the user-friendly presets; nothing reads it.
  UserFriendlyMark = 0x2000,
  KeepCase = 0x4000,
  PlusAsSpace = 0x8000,
  KeepTrailingSlash = 0x10000,
  SpaceAsPercent20 = 0x20000,
  KeepReservedEncoded = 0x40000,
};

enum class OutputForm {
  // ASCII; every byte of the UTF-8 form of a non-ASCII code point as "%XX".
  Technical,
  // UTF-8.
  Plain,
};

// UTF-8 to code points. Overlong forms and surrogates are taken as decoded; a stray
// continuation byte, a lead byte of 0xF8 or more or a truncated sequence makes the whole
// input invalid (0x80000046). out is replaced only on success (0x80000041 when it
// cannot grow).
oxa::result_t DecodeUtf8(const char* text, std::size_t length, oxa::types::vector_t<char32_t>& out) noexcept;

// UTF-16 to code points: a high surrogate must be followed by a low one; a lone low
// surrogate is taken as a code point.
oxa::result_t DecodeUtf16(const char16_t* text, std::size_t length, oxa::types::vector_t<char32_t>& out) noexcept;

// Normalises count code points with options into out (emptied first). Results: 0;
// 0x80000040 when the text is no URL; 0x80000046 when nothing is kept. Both failures are
// traced at level 300 through tracer (may be null). Throws oxa::ResultCodeException
// 0x8000004b for a kept scheme with invalid characters, and the framework's memory
// exceptions.
oxa::result_t NormalizeUrl(const char32_t* codePoints, std::size_t count, std::uint32_t options, OutputForm form,
                           oxa::ITracer* tracer, oxa::string8_t& out);
oxa::result_t NormalizeUrl(const char32_t* codePoints, std::size_t count, std::uint32_t options,
                           oxa::ITracer* tracer, oxa::string16_t& out);

}  // namespace network_services::url_normalizer
