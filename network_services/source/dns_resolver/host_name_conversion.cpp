#include "host_name_conversion.h"

#include <cstdint>

#include "network_services/source/url_normalizer/punycode.h"

namespace dns_resolver::detail {

namespace {

bool IsAsciiFormSeparator(char32_t c) { return c == U'.' || c == 0x3002 || c == 0xff0e || c == 0xff61; }

// "xn--" followed by the punycode of a label (no case flags, at most 256 characters).
oxa::result_t EncodeLabel(const std::u32string& label, std::u32string& out) {
  char encoded[kMaxLabelLength];
  std::size_t length = sizeof encoded;
  if (network_services::url_normalizer::PunycodeEncode(label.size(), label.data(), nullptr, &length, encoded) !=
      network_services::url_normalizer::PunycodeStatus::Success)
    return oxa::eFail;
  out += U"xn--";
  for (std::size_t i = 0; i < length; ++i) out += static_cast<char32_t>(static_cast<unsigned char>(encoded[i]));
  return oxa::sOk;
}

// The code points of a label's punycode (the text after "xn--", each code point taken as
// one byte). A decoded label is never longer than its encoded form.
oxa::result_t DecodeLabel(const std::u32string& punycode, std::u32string& out) {
  char input[kMaxLabelLength];
  for (std::size_t i = 0; i < punycode.size(); ++i) input[i] = static_cast<char>(punycode[i]);
  char32_t decoded[kMaxLabelLength];
  std::size_t length = kMaxLabelLength;
  if (network_services::url_normalizer::PunycodeDecode(punycode.size(), input, &length, decoded, nullptr) !=
      network_services::url_normalizer::PunycodeStatus::Success)
    return oxa::eFail;
  out.append(decoded, length);
  return oxa::sOk;
}

// Walks the labels of name: separators before a label are written as U+002E, each label
// is handed to convert.
template <class IsSeparator, class Convert>
oxa::result_t ForEachLabel(const std::u32string& name, std::u32string& out, IsSeparator isSeparator,
                           Convert convert) {
  out.clear();
  std::size_t position = 0;
  while (position < name.size()) {
    if (isSeparator(name[position])) {
      out += U'.';
      ++position;
      continue;
    }
    std::size_t end = position;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    if (end - position > kMaxLabelLength) return oxa::eOutOfSpace;
    const oxa::result_t r = convert(name.substr(position, end - position), out);
    if (r < 0) return r;
    position = end;
  }
  return oxa::sOk;
}

}  // namespace

bool BeginsWithAcePrefix(const std::u32string& text) {
  if (text.size() < 5) return false;
  auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; };
  return lower(text[0]) == U'x' && lower(text[1]) == U'n' && text[2] == U'-' && text[3] == U'-';
}

std::u32string DecodeUtf16(const oxa::string16_t& text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff) {
      out += 0x10000 + ((unit - 0xd800) << 10) + (text[i + 1] - 0xdc00);
      ++i;
    } else {
      out += unit;
    }
  }
  return out;
}

oxa::result_t AppendUtf16(const std::u32string& codePoints, oxa::string16_t& out) {
  for (char32_t c : codePoints) {
    if (c > 0x10ffff) return oxa::eFail;
    if (c > 0xffff) {
      out.push_back(static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xdc00 + ((c - 0x10000) & 0x3ff)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return oxa::sOk;
}

oxa::result_t ToAsciiHostName(const std::u32string& name, std::u32string& out) {
  return ForEachLabel(name, out, IsAsciiFormSeparator, [](const std::u32string& label, std::u32string& to) {
    for (char32_t c : label)
      if (c > 127) return EncodeLabel(label, to);
    to += label;
    return oxa::sOk;
  });
}

oxa::result_t ToUnicodeHostName(const std::u32string& name, std::u32string& out) {
  return ForEachLabel(
      name, out, [](char32_t c) { return c == U'.'; },
      [](const std::u32string& label, std::u32string& to) {
        if (!BeginsWithAcePrefix(label)) {
          to += label;
          return oxa::sOk;
        }
        return DecodeLabel(label.substr(4), to);
      });
}

}  // namespace dns_resolver::detail
