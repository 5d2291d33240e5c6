#include "normalizer.h"

#include <cstring>
#include <iterator>
#include <type_traits>

#include "canonical_url.h"
#include "urlnorm.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"

namespace network_services::url_normalizer {

namespace {

constexpr const char* kSource = "url_normalizer/normalizer";

// IUrlNormalizer's fixed choice: KeepScheme, KeepPort, KeepPath, KeepQuery.
constexpr std::uint32_t kDefaultFlags = 0x1d;

// Every preset: DecodePercent, KeepWww, NormalizePath.
constexpr std::uint32_t kCommonOptions = DecodePercent | KeepWww | NormalizePath;
constexpr std::uint32_t kTechnicalOptions = HostToAscii | SpaceAsPercent20 | KeepReservedEncoded;
constexpr std::uint32_t kUserFriendlyOptions = HostToUnicode | UserFriendlyMark | PlusAsSpace;
constexpr std::uint32_t kKeepAllComponents = 0x41fe;  // the eight components and KeepCase

constexpr std::uint32_t kTransformTechnical = 0x60773;
constexpr std::uint32_t kTransformUserFriendly = 0xab73;
static_assert(kTransformTechnical ==
              (kCommonOptions | kTechnicalOptions | KeepScheme | KeepPort | KeepPath | KeepQuery));
// What stays of a preset when a transform keeps every component as it is.
constexpr std::uint32_t kTechnicalKeptMask = 0x61401;
constexpr std::uint32_t kUserFriendlyKeptMask = 0xb801;
static_assert(kTransformUserFriendly ==
              (kCommonOptions | kUserFriendlyOptions | KeepScheme | KeepPort | KeepPath | KeepQuery));

// The internal option of each public bit, from bit 0 up.
constexpr std::uint32_t kPublicToInternal[] = {
    KeepScheme, KeepUserName, KeepPort, KeepPath, KeepQuery, url_normalizer::KeepTrailingSlash,
    url_normalizer::KeepCase};

std::uint32_t MapPublicFlags(std::uint32_t flags) noexcept {
  std::uint32_t options = 0;
  for (std::uint32_t bit = 0; bit < std::size(kPublicToInternal); ++bit)
    if (flags & (1u << bit)) options |= kPublicToInternal[bit];
  return options;
}

// The options of a transform: the preset, or with bit 0 of the options word clear every
// component with its letter case and the path as it is.
std::uint32_t TransformOptions(std::uint32_t preset, std::uint32_t lenient, std::uint32_t word,
                               std::uint32_t keptMask) noexcept {
  std::uint32_t options = preset | (lenient ? std::uint32_t{LenientScheme} : 0u);
  if ((word & 1u) == 0) options = (options & keptMask) | kKeepAllComponents;
  return options;
}

template <class Char>
oxa::types::vector_t<char32_t> Decode(const oxa::types::range_t<const Char*>* url, std::int32_t emptyLine,
                                      std::int32_t decodeLine) {
  if (url == nullptr || url->first == nullptr || url->last <= url->first)
    throw oxa::CheckFailedException(kSource, emptyLine);
  oxa::types::vector_t<char32_t> codePoints;
  oxa::result_t r;
  if constexpr (sizeof(Char) == 1)
    r = DecodeUtf8(url->first, url->size(), codePoints);
  else
    r = DecodeUtf16(url->first, url->size(), codePoints);
  if (r < 0) throw oxa::CheckResultFailedException(kSource, decodeLine, r);
  return codePoints;
}

}  // namespace

oxa::result_t UrlNormalizer::Failure(const char* operation) const noexcept {
  return oxa::detail::HandleException(
      oxa::detail::TraceExceptionProcessor(GetTracer(), oxa::ITracer::kError, operation));
}

oxa::result_t UrlNormalizer::Normalize(const char* text, std::size_t length, const std::uint32_t* mode,
                                       oxa::string8_t& normalized) {
  return static_cast<IUrlNormalizer2*>(this)->Normalize(text, length, mode, kDefaultFlags, normalized);
}

oxa::result_t UrlNormalizer::Normalize(const char* text, std::size_t length, std::uint32_t reserved,
                                       const std::uint32_t* mode, oxa::string8_t& normalized) {
  return static_cast<IUrlNormalizer2*>(this)->Normalize(text, length, reserved, mode, kDefaultFlags, normalized);
}

oxa::result_t UrlNormalizer::Normalize(const char* text, std::size_t length, const std::uint32_t* mode,
                                       std::uint32_t flags, oxa::string8_t& normalized) {
  return NormalizeText(text, length, mode, flags, false, normalized);
}

oxa::result_t UrlNormalizer::Normalize(const char* text, std::size_t length, std::uint32_t, const std::uint32_t* mode,
                                       std::uint32_t flags, oxa::string8_t& normalized) {
  return NormalizeText(text, length, mode, flags, true, normalized);
}

oxa::result_t UrlNormalizer::NormalizeText(const char* text, std::size_t length, const std::uint32_t* mode,
                                           std::uint32_t flags, bool lenient, oxa::string8_t& normalized) {
  try {
    // A length of all ones reads up to the first zero byte, in every mode.
    if (text != nullptr && length == kTextUntilZero) length = std::strlen(text);
    if (length == 0 || text == nullptr) throw oxa::CheckFailedException(kSource, 332);
    if (mode == nullptr || *mode >= 3) throw oxa::CheckFailedException(kSource, 48);
    std::uint32_t options = MapPublicFlags(flags) | kCommonOptions | (lenient ? std::uint32_t{LenientScheme} : 0u);
    options |= *mode == Technical ? kTechnicalOptions : kUserFriendlyOptions;
    if (*mode == Canonical) return CanonicalizeUrl(text, length, normalized);

    oxa::types::vector_t<char32_t> codePoints;
    const oxa::result_t r = DecodeUtf8(text, length, codePoints);
    if (r < 0) throw oxa::CheckResultFailedException(kSource, 342, r);
    return NormalizeUrl(codePoints.data(), codePoints.size(), options,
                        *mode == Technical ? OutputForm::Technical : OutputForm::Plain, GetTracer(), normalized);
  } catch (...) {
    return Failure("Normalize: ");
  }
}

// The steps shared by the four transforms: the selector, the input, the options and the
// normalisation into out; lines name the throw sites of an empty and of a malformed input.
template <class Char, class Out>
oxa::result_t UrlNormalizer::Transform(const char* operation, std::uint32_t selector, std::uint32_t lenient,
                                       std::uint32_t options, const oxa::types::range_t<const Char*>* url,
                                       TransformPreset preset, Out& out) {
  if (selector != 0) return oxa::eNotSupported;
  try {
    const auto codePoints = Decode(url, preset.emptyLine, preset.decodeLine);
    const std::uint32_t internal = TransformOptions(preset.options, lenient, options, preset.keptMask);
    if constexpr (std::is_same_v<Out, oxa::string16_t>)
      return NormalizeUrl(codePoints.data(), codePoints.size(), internal, GetTracer(), out);
    else
      return NormalizeUrl(codePoints.data(), codePoints.size(), internal, OutputForm::Technical, GetTracer(), out);
  } catch (...) {
    return Failure(operation);
  }
}

oxa::result_t UrlNormalizer::TransformToTechnical8(std::uint32_t selector, std::uint32_t lenient,
                                                   std::uint32_t options, const Utf8Range* url,
                                                   oxa::string8_t& technical) {
  return Transform("TransformToTechnical8: ", selector, lenient, options, url,
                   {kTransformTechnical, kTechnicalKeptMask, 383, 388}, technical);
}

oxa::result_t UrlNormalizer::TransformToTechnical16(std::uint32_t selector, std::uint32_t lenient,
                                                    std::uint32_t options, const Utf16Range* url,
                                                    oxa::string8_t& technical) {
  return Transform("TransformToTechnical16: ", selector, lenient, options, url,
                   {kTransformTechnical, kTechnicalKeptMask, 405, 410}, technical);
}

oxa::result_t UrlNormalizer::TransformToUserFriendly8(std::uint32_t selector, std::uint32_t lenient,
                                                      std::uint32_t options, const Utf8Range* url,
                                                      oxa::string16_t& userFriendly) {
  return Transform("TransformToUserFriendly8: ", selector, lenient, options, url,
                   {kTransformUserFriendly, kUserFriendlyKeptMask, 427, 432}, userFriendly);
}

oxa::result_t UrlNormalizer::TransformToUserFriendly16(std::uint32_t selector, std::uint32_t lenient,
                                                       std::uint32_t options, const Utf16Range* url,
                                                       oxa::string16_t& userFriendly) {
  return Transform("TransformToUserFriendly16: ", selector, lenient, options, url,
                   {kTransformUserFriendly, kUserFriendlyKeptMask, 449, 454}, userFriendly);
}

oxa::result_t GetUrlNormalizerFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid,
                                      oxa::IObjectFactory** out) noexcept {
  if (!out) return oxa::eInvalidArgument;
  *out = nullptr;
  if (clsid != kUrlNormalizerClassId) return oxa::eNotImplemented;
  return oxa::CreateClassFactory<UrlNormalizer>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                reinterpret_cast<void**>(out));
}

}  // namespace network_services::url_normalizer
