// The URL normalizer on any bytes (URLs come from pages, extensions and the portal): the
// parser reads 8-bit and 32-bit text alike and reports only ranges inside the text; the
// punycode and host conversions stay inside their arrays; the normalisation core and the
// canonical form give a result code, the technical form is pure ASCII and the canonical
// form holds no zero byte that the input did not hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "network_services/source/url_normalizer/canonical_url.h"
#include "network_services/source/url_normalizer/idna.h"
#include "network_services/source/url_normalizer/punycode.h"
#include "network_services/source/url_normalizer/url_parser.h"
#include "network_services/source/url_normalizer/urlnorm.h"
#include "oxa/rtl/exception.h"

namespace {

using namespace network_services::url_normalizer;

template <class Char>
struct Events {
  const Char* begin;
  const Char* end;
  std::vector<std::pair<std::uint32_t, std::string>> seen;
  void OnUrlPart(UrlPart part, const Char* text, std::size_t length) {
    const auto number = static_cast<std::uint32_t>(part);
    if (number < 1 || number > 11) __builtin_trap();
    std::string copy;
    for (std::size_t i = 0; i < length; ++i) copy += static_cast<char>(text[i]);
    // Components lie inside the text; separators are the parser's own literals.
    if (number <= 8 && length > 0 && (text < begin || text + length > end)) __builtin_trap();
    if (number > 8 && copy != ":" && copy != "@" && copy != "://") __builtin_trap();
    seen.emplace_back(number, copy);
  }
};

template <class Char>
bool Parse(const Char* text, std::size_t n, bool backslash, bool skip, bool lenient, Events<Char>& events) {
  const UrlParser<Events<Char>> parser{events, backslash, skip};
  return ParseUrl(parser, text, n, lenient);
}

void CheckPunycode(const std::uint8_t* data, std::size_t size) {
  const std::size_t n = size < 300 ? size : 300;
  std::vector<char> input(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + n);
  std::vector<char32_t> decoded(n);
  std::size_t decodedLength = decoded.size();
  if (PunycodeDecode(input.size(), input.data(), &decodedLength, decoded.data(), nullptr) != PunycodeStatus::Success)
    return;
  if (decodedLength > n) __builtin_trap();
  std::vector<char> encoded(4 * n + 16);
  std::size_t encodedLength = encoded.size();
  PunycodeEncode(decodedLength, decoded.data(), nullptr, &encodedLength, encoded.data());
}

void CheckHosts(const std::vector<char32_t>& host) {
  if (host.empty()) return;
  std::vector<char32_t> ascii(EstimateAsciiHostSize(host.data(), host.size()));
  std::size_t capacity = ascii.size();
  if (HostToAsciiForm(host.data(), host.size(), &capacity, ascii.data())) {
    if (capacity == 0 || capacity > ascii.size() || ascii[capacity - 1] != 0) __builtin_trap();
    for (std::size_t i = 0; i + 1 < capacity; ++i)
      if (ascii[i] > 127) __builtin_trap();
  }
  std::vector<char32_t> unicode(host.size());
  capacity = unicode.size();
  if (HostToUnicodeForm(host.data(), host.size(), &capacity, unicode.data()) && capacity > unicode.size())
    __builtin_trap();
}

void CheckNormalize(const std::vector<char32_t>& codePoints, std::uint32_t options) {
  oxa::string8_t technical;
  oxa::string8_t plain;
  oxa::string16_t wide;
  try {
    if (NormalizeUrl(codePoints.data(), codePoints.size(), options, OutputForm::Technical, nullptr, technical) == 0)
      for (char c : technical)
        if (static_cast<unsigned char>(c) >= 0x80) __builtin_trap();
    NormalizeUrl(codePoints.data(), codePoints.size(), options, OutputForm::Plain, nullptr, plain);
    NormalizeUrl(codePoints.data(), codePoints.size(), options, nullptr, wide);
  } catch (const oxa::ResultCodeException& e) {
    if (e.Code() != static_cast<oxa::result_t>(0x8000004bu)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose switches and options; the rest is the URL.
  const std::uint32_t choice = data[0] | (static_cast<std::uint32_t>(data[1]) << 8);
  const char* text = reinterpret_cast<const char*>(data + 2);
  const std::size_t n = size - 2;
  const bool backslash = choice & 1, skip = choice & 2, lenient = choice & 4;

  Events<char> narrow{text, text + n, {}};
  const bool narrowOk = Parse(text, n, backslash, skip, lenient, narrow);
  std::vector<char32_t> bytesAsCodePoints(reinterpret_cast<const unsigned char*>(text),
                                          reinterpret_cast<const unsigned char*>(text) + n);
  Events<char32_t> wide{bytesAsCodePoints.data(), bytesAsCodePoints.data() + n, {}};
  const bool wideOk = Parse(bytesAsCodePoints.data(), n, backslash, skip, lenient, wide);
  if (narrowOk != wideOk || (narrowOk && narrow.seen != wide.seen)) __builtin_trap();

  CheckPunycode(data + 2, n);

  oxa::types::vector_t<char32_t> decoded;
  if (DecodeUtf8(text, n, decoded) == 0) {
    const std::vector<char32_t> codePoints(decoded.begin(), decoded.end());
    CheckHosts(codePoints);
    // The option word keeps the bits the presets use; 0x2000 is read by nothing.
    CheckNormalize(codePoints, (choice << 3) & 0x7dfff);
  }

  // Decoding never brings a zero byte into the canonical form (one of the input may be
  // copied as it is).
  oxa::string8_t canonical;
  if (CanonicalizeUrl(text, n, canonical) == 0 && std::memchr(canonical.data(), 0, canonical.size()) != nullptr &&
      std::memchr(text, 0, n) == nullptr)
    __builtin_trap();
  return 0;
}
