// The URL normalizer of the network services module: one object (class id 0x2bceb3a9)
// that turns a URL into one comparable, requestable form, reached through three facets.
//
// Text views are a pointer and a length in bytes (UTF-8); a length of kTextUntilZero
// means the text ends at its first zero byte. Every operation returns a result code:
// 0x80000072 for an empty text, a null argument or a mode of 3 or more, 0x80000046 for a
// text that is not UTF-8 (UTF-16) or of which nothing is kept, 0x80000040 for a text that
// is no URL, 0x8000004b for a scheme with invalid characters or a failed canonical host
// conversion, 0x80000041 when memory runs out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace network_services {

inline constexpr oxa::clsid_t kUrlNormalizerClassId = 0x2bceb3a9u;

// A text length that stands for "up to the first zero byte".
inline constexpr std::size_t kTextUntilZero = static_cast<std::size_t>(-1);

// What Normalize produces.
enum NormalizationMode : std::uint32_t {
  // ASCII: the host in its "xn--" form, other non-ASCII text percent-encoded.
  Technical = 0,
  // The host in Unicode, non-ASCII text as UTF-8.
  UserFriendly = 1,
  // The canonical byte form for comparison and look-up (options play no part).
  Canonical = 2,
};

// Components that Normalize keeps (besides the host, which always stays). Higher bits are
// ignored; no bit keeps the password or the fragment.
enum NormalizeFlags : std::uint32_t {
  KeepScheme = 0x01,
  KeepUserName = 0x02,
  KeepPort = 0x04,
  KeepPath = 0x08,
  KeepQuery = 0x10,
  KeepTrailingSlash = 0x20,
  KeepCase = 0x40,
};

// Normalize with the options KeepScheme, KeepPort, KeepPath and KeepQuery (0x1d).
class IUrlNormalizer : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x7916923bu);
  virtual oxa::result_t Normalize(const char* text, std::size_t length, const std::uint32_t* mode,
                                  oxa::string8_t& normalized) = 0;
  // As above with a lenient scheme (one that need not begin with a letter); reserved is
  // not read.
  virtual oxa::result_t Normalize(const char* text, std::size_t length, std::uint32_t reserved,
                                  const std::uint32_t* mode, oxa::string8_t& normalized) = 0;

 protected:
  ~IUrlNormalizer() = default;
};

// Normalize with the caller's NormalizeFlags.
class IUrlNormalizer2 : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0xaba741bbu);
  virtual oxa::result_t Normalize(const char* text, std::size_t length, const std::uint32_t* mode,
                                  std::uint32_t flags, oxa::string8_t& normalized) = 0;
  // As above with a lenient scheme; reserved is not read.
  virtual oxa::result_t Normalize(const char* text, std::size_t length, std::uint32_t reserved,
                                  const std::uint32_t* mode, std::uint32_t flags, oxa::string8_t& normalized) = 0;

 protected:
  ~IUrlNormalizer2() = default;
};

// Conversion between the technical form of a URL (ASCII host, percent-encoded text, 8-bit)
// and its user-friendly form (Unicode host, plain text, UTF-16). The selector must be 0
// (else 0x80000042); a non-zero lenient switch accepts a scheme that does not begin with a
// letter; with bit 0 of options clear every component is kept, letter case included, and
// the path is left as it is.
class IUrlTransformer : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x480e498bu);
  using Utf8Range = oxa::types::range_t<const char*>;
  using Utf16Range = oxa::types::range_t<const char16_t*>;

  virtual oxa::result_t TransformToTechnical8(std::uint32_t selector, std::uint32_t lenient, std::uint32_t options,
                                              const Utf8Range* url, oxa::string8_t& technical) = 0;
  virtual oxa::result_t TransformToTechnical16(std::uint32_t selector, std::uint32_t lenient, std::uint32_t options,
                                               const Utf16Range* url, oxa::string8_t& technical) = 0;
  virtual oxa::result_t TransformToUserFriendly8(std::uint32_t selector, std::uint32_t lenient,
                                                 std::uint32_t options, const Utf8Range* url,
                                                 oxa::string16_t& userFriendly) = 0;
  virtual oxa::result_t TransformToUserFriendly16(std::uint32_t selector, std::uint32_t lenient,
                                                  std::uint32_t options, const Utf16Range* url,
                                                  oxa::string16_t& userFriendly) = 0;

 protected:
  ~IUrlTransformer() = default;
};

}  // namespace network_services
