#include "json_output.h"

#include "oxa/rtl/text_conversion.h"

namespace oxa::services {

namespace {
// The length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead.
std::uint32_t SequenceLength(unsigned char lead) noexcept {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}
}  // namespace

std::uint32_t JsonOutput<string16_t>::PutChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (pendingLength_ == 0) {
    if (byte < 0x80) return PutChars16(1, static_cast<char16_t>(byte));
    if (SequenceLength(byte) == 0) return 0;
  } else if ((byte & 0xC0) != 0x80) {
    pendingLength_ = 0;
    return 0;
  }
  pending_[pendingLength_++] = c;
  if (pendingLength_ < SequenceLength(static_cast<unsigned char>(pending_[0]))) return 1;

  std::uint32_t codePoint = 0;
  const std::uint32_t length = pendingLength_;
  pendingLength_ = 0;
  if (text::Utf8CharConverter::DecodeChar(pending_, pending_ + length, &codePoint) != length) return 0;
  try {
    if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      const char16_t pair[2] = {static_cast<char16_t>(0xD800 + (codePoint >> 10)),
                                static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF))};
      target_->append(pair, 2);
    } else {
      target_->push_back(static_cast<char16_t>(codePoint));
    }
  } catch (...) {
    return 0;
  }
  return 1;
}

}  // namespace oxa::services
