// In-place reader of BER/DER encoded data (ITU-T X.690).
//
// One iterator covers one nesting level: it reads the header of the element under its
// cursor, hands out byte ranges of that element, steps to the next sibling and opens a
// second iterator over the element's children. Nothing is copied except when a primitive
// value is decoded into a variant. The iterator never owns the bytes: the caller keeps the
// buffer alive while any iterator or range taken from it is used.
//
// Every length is checked against the end of its level before it is used, so a range
// handed out always lies inside the level's data. The reader writes no trace lines.
#pragma once

#include <cstdint>

#include "oxa/rtl/range.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/variant.h"

namespace ostrin::util::asn1 {

enum class tag_class : std::uint8_t { Universal = 0, Application = 1, ContextSpecific = 2, Private = 3 };

// Universal tag numbers the callers name; other universal tags are used by number.
enum universal_tag : std::uint32_t {
  OctetString = 4,
  ObjectIdentifier = 6,
  UtcTime = 23,
  GeneralizedTime = 24,
};

class Asn1BerIterator {
 public:
  using byte_range_t = oxa::types::range_t<const std::uint8_t*>;

  // An iterator that was never set up: every operation fails with eInvalidState.
  Asn1BerIterator() = default;
  // A top-level iterator over [first, end), standing on the first element. When that
  // element's header cannot be read the iterator has no current element.
  Asn1BerIterator(const std::uint8_t* first, const std::uint8_t* end) noexcept;
  explicit Asn1BerIterator(byte_range_t data) noexcept : Asn1BerIterator(data.begin(), data.end()) {}

  // True when the iterator stands on an element (the end-of-contents marker is none).
  bool IsValid() const noexcept;
  // Steps to the following sibling; eNotFound after the last one.
  oxa::result_t Next() noexcept;
  // Sets up child over the current element's contents; eNotFound for empty contents.
  oxa::result_t GetChildren(Asn1BerIterator& child) const noexcept;
  // Contents of the current element, without header.
  oxa::result_t GetContent(byte_range_t& content) const noexcept;
  // The whole current element, header included.
  oxa::result_t GetRawItem(byte_range_t& item) const noexcept;
  // Decodes the current primitive universal element. A time whose calendar fields cannot
  // be represented throws the framework's time error.
  oxa::result_t GetValue(oxa::types::variant_t& value) const;

  bool IsType(tag_class cls, std::uint32_t tag) const noexcept { return tag_class_ == cls && tag_ == tag; }
  std::uint32_t GetTag() const noexcept { return tag_; }
  tag_class GetTagClass() const noexcept { return tag_class_; }
  bool IsConstructed() const noexcept { return constructed_; }

  // OBJECT IDENTIFIER content octets to dotted decimal text (a narrow-string variant).
  static oxa::result_t ObjectIdentifierToString(byte_range_t content, oxa::types::variant_t& text);
  // Zero-terminated dotted decimal text to content octets, appended to encoded.
  static oxa::result_t ObjectIdentifierFromString(const char* text, oxa::types::byte_vector_t& encoded);

 private:
  oxa::result_t ReadHeader() noexcept;
  oxa::result_t ReadIdentifier() noexcept;
  oxa::result_t ReadLength() noexcept;
  oxa::result_t ScanIndefiniteLength() noexcept;
  void ClearElement() noexcept;
  bool HasElement() const noexcept;
  oxa::result_t GetOctetString(oxa::types::variant_t& value) const;
  oxa::result_t GetTime(oxa::types::variant_t& value) const;

  const std::uint8_t* data_begin_ = nullptr;
  const std::uint8_t* data_end_ = nullptr;
  const std::uint8_t* cursor_ = nullptr;
  const std::uint8_t* element_start_ = nullptr;
  const std::uint8_t* content_end_ = nullptr;
  tag_class tag_class_ = tag_class::Universal;
  std::uint32_t tag_ = 0;
  bool constructed_ = false;
  std::uint32_t length_ = 0;
};

}  // namespace ostrin::util::asn1
