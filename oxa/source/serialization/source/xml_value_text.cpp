#include "xml_value_text.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "double_text.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa::services::xml {
namespace {

constexpr const char* kFile = "oxa/source/serialization/source/xml_storage";

bool IsNameCharacter(unsigned char c) noexcept {
  if (c >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c == '-' || c == '.' || c == ':' || c == '_';
}

void AppendUnsigned(std::string& text, std::uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%" PRIu64, value);
  text.append(buffer);
}

void AppendHex(std::string& text, const std::uint8_t* begin, const std::uint8_t* end) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  text.reserve(text.size() + 2 * static_cast<std::size_t>(end - begin));
  for (const std::uint8_t* p = begin; p != end; ++p) {
    text.push_back(kDigits[*p >> 4]);
    text.push_back(kDigits[*p & 0xf]);
  }
}

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hexadecimal digits per byte; false for an odd count or another character.
bool ParseHex(const char* text, std::string& bytes) {
  const std::size_t n = std::strlen(text);
  if (n % 2 != 0) return false;
  bytes.resize(n / 2);
  for (std::size_t i = 0; i < n; i += 2) {
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i / 2] = static_cast<char>((hi << 4) | lo);
  }
  return true;
}

// Leading blanks and tabs skipped; "0x"/"0X" selects hexadecimal, else decimal.
bool ParseInteger(const char* text, std::uint64_t* value) noexcept {
  while (*text == ' ' || *text == '\t') ++text;
  unsigned long long v = 0;
  int converted;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    converted = std::sscanf(text + 2, "%llx", &v);
  else
    converted = std::sscanf(text, "%llu", &v);
  if (converted != 1) return false;
  *value = static_cast<std::uint64_t>(v);
  return true;
}

bool Utf8ToUtf16(const char* text, string16_t& out) noexcept {
  return Succeeded(oxa::detail::ConvertToContainer<text::Utf8CharConverter, text::Utf16CharConverter>::Do(
      types::range_t<const char*>(text, text + std::strlen(text)), out, 0));
}

}  // namespace

std::string MapName(const char* name) {
  for (const char* p = name; *p; ++p) {
    if (!IsNameCharacter(static_cast<unsigned char>(*p)))
      throw InvalidArgumentException(kFile, __LINE__, eInvalidArgument, kInvalidNameCharacterText);
  }
  // The classification of the C library in the "C" locale: ASCII letters only.
  const unsigned char first = static_cast<unsigned char>(name[0]);
  const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
  if (letter) return std::string(name);
  return std::string(kItemPrefix) + name;
}

result_t FormatValue(const types::variant_t& value, std::string& text) {
  using types::variant_t;
  text.clear();
  const void* p = value.value_ptr();
  switch (value.base_type()) {
    case variant_t::vtBool:
      AppendUnsigned(text, *static_cast<const bool*>(p) ? 1u : 0u);
      return sOk;
    case variant_t::vtUInt8:
      AppendUnsigned(text, *static_cast<const std::uint8_t*>(p));
      return sOk;
    case variant_t::vtUInt16:
      AppendUnsigned(text, *static_cast<const std::uint16_t*>(p));
      return sOk;
    case variant_t::vtUInt32:
      AppendUnsigned(text, *static_cast<const std::uint32_t*>(p));
      return sOk;
    case variant_t::vtInt8:
      AppendUnsigned(text, static_cast<std::uint32_t>(static_cast<std::int32_t>(*static_cast<const std::int8_t*>(p))));
      return sOk;
    case variant_t::vtInt16:
      AppendUnsigned(text,
                     static_cast<std::uint32_t>(static_cast<std::int32_t>(*static_cast<const std::int16_t*>(p))));
      return sOk;
    case variant_t::vtInt32:
      AppendUnsigned(text, static_cast<std::uint32_t>(*static_cast<const std::int32_t*>(p)));
      return sOk;
    case variant_t::vtInt64:
    case variant_t::vtUInt64:
    case variant_t::vtDateTime:
      AppendUnsigned(text, *static_cast<const std::uint64_t*>(p));
      return sOk;
    case variant_t::vtDouble:
      text = FormatDouble(*static_cast<const double*>(p));
      return sOk;
    case variant_t::vtString8: {
      const string8_t& s = *static_cast<const string8_t*>(p);
      string16_t wide;
      const result_t r = oxa::detail::ConvertToContainer<text::MbCharConverter, text::Utf16CharConverter>::Do(
          types::range_t<const char*>(s.data(), s.data() + s.size()), wide, 0);
      if (Failed(r)) return r;
      return oxa::detail::ConvertToContainer<text::Utf16CharConverter, text::Utf8CharConverter>::Do(
          types::range_t<const char16_t*>(wide.data(), wide.data() + wide.size()), text, 0);
    }
    case variant_t::vtString16: {
      const string16_t& s = *static_cast<const string16_t*>(p);
      return oxa::detail::ConvertToContainer<text::Utf16CharConverter, text::Utf8CharConverter>::Do(
          types::range_t<const char16_t*>(s.data(), s.data() + s.size()), text, 0);
    }
    case variant_t::vtByteRange: {
      const types::byte_range_t& r = *static_cast<const types::byte_range_t*>(p);
      AppendHex(text, r.begin(), r.end());
      return sOk;
    }
    case variant_t::vtByteVector: {
      const types::byte_vector_t& v = *static_cast<const types::byte_vector_t*>(p);
      AppendHex(text, v.data(), v.data() + v.size());
      return sOk;
    }
    default:
      return eFail;
  }
}

result_t ParseValue(const char* text, types::variant_t* value) {
  using types::variant_t;
  if (value->type() == variant_t::vtEmpty) value->set(string16_t());
  const std::uint32_t kind = value->base_type();
  if (kind == variant_t::vtObject || kind == variant_t::vtAnyDescrPtr) return sOk;
  void* p = value->value_ptr();
  if (!p) return eInvalidType;

  switch (kind) {
    case variant_t::vtBool:
    case variant_t::vtInt8:
    case variant_t::vtInt16:
    case variant_t::vtInt32:
    case variant_t::vtInt64:
    case variant_t::vtUInt8:
    case variant_t::vtUInt16:
    case variant_t::vtUInt32:
    case variant_t::vtUInt64:
    case variant_t::vtDateTime: {
      std::uint64_t v = 0;
      if (!ParseInteger(text, &v)) return eInvalidType;
      switch (kind) {
        case variant_t::vtBool: *static_cast<bool*>(p) = static_cast<std::uint8_t>(v) != 0; break;
        case variant_t::vtInt8: *static_cast<std::int8_t*>(p) = static_cast<std::int8_t>(v); break;
        case variant_t::vtUInt8: *static_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(v); break;
        case variant_t::vtInt16: *static_cast<std::int16_t*>(p) = static_cast<std::int16_t>(v); break;
        case variant_t::vtUInt16: *static_cast<std::uint16_t*>(p) = static_cast<std::uint16_t>(v); break;
        case variant_t::vtInt32: *static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(v); break;
        case variant_t::vtUInt32: *static_cast<std::uint32_t*>(p) = static_cast<std::uint32_t>(v); break;
        default: *static_cast<std::uint64_t*>(p) = v; break;
      }
      return sOk;
    }
    case variant_t::vtDouble: {
      double d = 0;
      if (!ParseDouble(text, &d)) return eInvalidType;
      *static_cast<double*>(p) = d;
      return sOk;
    }
    case variant_t::vtString16: {
      string16_t s;
      if (!Utf8ToUtf16(text, s)) return eInvalidType;
      *static_cast<string16_t*>(p) = std::move(s);
      return sOk;
    }
    case variant_t::vtString8: {
      string16_t wide;
      string8_t narrow;
      if (!Utf8ToUtf16(text, wide)) return eInvalidType;
      if (Failed(oxa::detail::ConvertToContainer<text::Utf16CharConverter, text::MbCharConverter>::Do(
              types::range_t<const char16_t*>(wide.data(), wide.data() + wide.size()), narrow, 0)))
        return eInvalidType;
      *static_cast<string8_t*>(p) = std::move(narrow);
      return sOk;
    }
    case variant_t::vtByteRange: {
      std::string bytes;
      if (!ParseHex(text, bytes)) return eInvalidType;
      types::byte_range_t& r = *static_cast<types::byte_range_t*>(p);
      if (bytes.size() > r.size()) return eInvalidType;
      if (!bytes.empty()) std::memcpy(const_cast<std::uint8_t*>(r.begin()), bytes.data(), bytes.size());
      return sOk;
    }
    case variant_t::vtByteVector: {
      std::string bytes;
      if (!ParseHex(text, bytes)) return eInvalidType;
      types::byte_vector_t& v = *static_cast<types::byte_vector_t*>(p);
      v.resize(static_cast<std::uint32_t>(bytes.size()));
      if (!bytes.empty()) std::memcpy(v.data(), bytes.data(), bytes.size());
      return sOk;
    }
    default:
      return eInvalidType;
  }
}

}  // namespace oxa::services::xml
