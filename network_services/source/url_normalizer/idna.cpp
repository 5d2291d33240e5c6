#include "idna.h"

#include "punycode.h"

namespace network_services::url_normalizer {

namespace {

constexpr char32_t kAcePrefix[4] = {U'x', U'n', U'-', U'-'};

bool IsAsciiSeparator(char32_t c) noexcept { return c == U'.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

char32_t AsciiLower(char32_t c) noexcept { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }

bool AcePrefixAt(const char32_t* p) noexcept {
  for (std::size_t k = 0; k < 4; ++k)
    if (p[k] > 127 || AsciiLower(p[k]) != kAcePrefix[k]) return false;
  return true;
}

// Where the host ends: at count or at its first zero code point.
std::size_t HostLength(const char32_t* host, std::size_t count) noexcept {
  std::size_t n = 0;
  while (n < count && host[n] != 0) ++n;
  return n;
}

// Appends n code points to output at *position when they fit.
bool Put(const char32_t* text, std::size_t n, char32_t* output, std::size_t capacity, std::size_t* position) noexcept {
  if (capacity - *position < n) return false;
  for (std::size_t k = 0; k < n; ++k) output[(*position)++] = text[k];
  return true;
}

}  // namespace

bool HasNonAscii(const char32_t* host, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i)
    if (host[i] > 127) return true;
  return false;
}

bool HasAcePrefix(const char32_t* host, std::size_t count) noexcept {
  if (count < 4) return false;
  for (std::size_t i = 0; i + 4 <= count; ++i)
    if (AcePrefixAt(host + i)) return true;
  return false;
}

std::size_t EstimateAsciiHostSize(const char32_t* host, std::size_t count) noexcept {
  const std::size_t length = HostLength(host, count);
  std::size_t size = 1;
  std::size_t label = 0;
  const auto closeLabel = [&] {
    if (label > 0) size += ((label * 20 + 7) >> 3) + 4;
    label = 0;
  };
  for (std::size_t i = 0; i < length; ++i) {
    if (IsAsciiSeparator(host[i])) {
      closeLabel();
      ++size;
    } else {
      ++label;
    }
  }
  closeLabel();
  return size;
}

bool HostToAsciiForm(const char32_t* host, std::size_t count, std::size_t* capacity, char32_t* output) noexcept {
  if (!host || count == 0 || !output || !capacity || *capacity == 0 || *capacity < count) return false;
  const std::size_t room = *capacity;
  const std::size_t length = HostLength(host, count);
  std::size_t position = 0;
  std::size_t i = 0;
  while (i < length) {
    if (IsAsciiSeparator(host[i])) {
      constexpr char32_t dot = U'.';
      if (!Put(&dot, 1, output, room, &position)) return false;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < length && !IsAsciiSeparator(host[end])) ++end;
    const std::size_t labelLength = end - i;
    if (labelLength > kMaxLabelLength) return false;
    if (!HasNonAscii(host + i, labelLength)) {
      if (!Put(host + i, labelLength, output, room, &position)) return false;
    } else {
      char encoded[kMaxLabelLength];
      std::size_t encodedLength = kMaxLabelLength;
      if (PunycodeEncode(labelLength, host + i, nullptr, &encodedLength, encoded) != PunycodeStatus::Success)
        return false;
      if (!Put(kAcePrefix, 4, output, room, &position)) return false;
      if (room - position < encodedLength) return false;
      for (std::size_t k = 0; k < encodedLength; ++k) output[position++] = static_cast<unsigned char>(encoded[k]);
    }
    i = end;
  }
  constexpr char32_t zero = 0;
  if (!Put(&zero, 1, output, room, &position)) return false;
  *capacity = position;
  return true;
}

bool HostToUnicodeForm(const char32_t* host, std::size_t count, std::size_t* capacity, char32_t* output) noexcept {
  if (!host || count == 0 || !output || !capacity || *capacity == 0) return false;
  const std::size_t room = *capacity;
  const std::size_t length = HostLength(host, count);
  std::size_t position = 0;
  std::size_t i = 0;
  while (i < length) {
    if (host[i] == U'.') {
      if (!Put(host + i, 1, output, room, &position)) return false;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < length && host[end] != U'.') ++end;
    const std::size_t labelLength = end - i;
    if (labelLength > kMaxLabelLength) return false;
    if (labelLength >= 5 && AcePrefixAt(host + i)) {
      // The decoder reads ASCII; anything else in an "xn--" label makes it no punycode.
      char encoded[kMaxLabelLength];
      const std::size_t encodedLength = labelLength - 4;
      for (std::size_t k = 0; k < encodedLength; ++k) {
        const char32_t c = host[i + 4 + k];
        if (c > 127) return false;
        encoded[k] = static_cast<char>(c);
      }
      char32_t decoded[kMaxDecodedLabelLength];
      std::size_t decodedLength = kMaxDecodedLabelLength;
      if (PunycodeDecode(encodedLength, encoded, &decodedLength, decoded, nullptr) != PunycodeStatus::Success)
        return false;
      if (!Put(decoded, decodedLength, output, room, &position)) return false;
    } else {
      if (!Put(host + i, labelLength, output, room, &position)) return false;
    }
    i = end;
  }
  constexpr char32_t zero = 0;
  if (!Put(&zero, 1, output, room, &position)) return false;
  *capacity = position;
  return true;
}

}  // namespace network_services::url_normalizer
