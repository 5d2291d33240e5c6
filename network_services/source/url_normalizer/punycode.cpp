#include "punycode.h"

#include <cstring>
#include <limits>

namespace network_services::url_normalizer {

namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr char kDelimiter = '-';
constexpr std::uint32_t kMaxInt = std::numeric_limits<std::uint32_t>::max();

constexpr bool IsBasic(std::uint32_t c) noexcept { return c < 0x80; }

// 0..25 are "a".."z" ("A".."Z" when flagged), 26..35 are "0".."9".
char EncodeDigit(std::uint32_t d, bool upper) noexcept {
  if (d < 26) return static_cast<char>((upper ? 'A' : 'a') + d);
  return static_cast<char>('0' + (d - 26));
}

// The digit value of a character, or kBase for a character that is no digit.
std::uint32_t DecodeDigit(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0' + 26;
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return kBase;
}

char EncodeBasic(std::uint32_t c, bool upper) noexcept {
  if (c >= 'a' && c <= 'z' && upper) return static_cast<char>(c - 32);
  if (c >= 'A' && c <= 'Z' && !upper) return static_cast<char>(c + 32);
  return static_cast<char>(c);
}

std::uint32_t Threshold(std::uint32_t k, std::uint32_t bias) noexcept {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

std::uint32_t Adapt(std::uint32_t delta, std::uint32_t points, bool first) noexcept {
  delta = first ? delta / kDamp : delta >> 1;
  delta += delta / points;
  std::uint32_t k = 0;
  for (; delta > ((kBase - kTMin) * kTMax) / 2; k += kBase) delta /= kBase - kTMin;
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

}  // namespace

PunycodeStatus PunycodeEncode(std::size_t count, const char32_t* input, const bool* caseFlags,
                              std::size_t* outputLength, char* output) noexcept {
  // Counts run in 32 bits; longer input cannot be represented.
  if (count >= kMaxInt) return PunycodeStatus::Overflow;
  const std::size_t maxOut = *outputLength;
  std::size_t out = 0;
  for (std::size_t j = 0; j < count; ++j) {
    if (!IsBasic(input[j])) continue;
    if (maxOut - out < 2) return PunycodeStatus::BigOutput;
    output[out++] = caseFlags ? EncodeBasic(input[j], caseFlags[j]) : static_cast<char>(input[j]);
  }
  const std::uint32_t basicCount = static_cast<std::uint32_t>(out);
  std::uint32_t handled = basicCount;
  if (basicCount > 0) output[out++] = kDelimiter;

  std::uint32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  while (handled < count) {
    // The smallest code point not yet handled.
    std::uint32_t m = kMaxInt;
    for (std::size_t j = 0; j < count; ++j)
      if (input[j] >= n && input[j] < m) m = input[j];
    if (m - n > (kMaxInt - delta) / (handled + 1)) return PunycodeStatus::Overflow;
    delta += (m - n) * (handled + 1);
    n = m;
    for (std::size_t j = 0; j < count; ++j) {
      if (input[j] < n && ++delta == 0) return PunycodeStatus::Overflow;
      if (input[j] != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = kBase;; k += kBase) {
        if (out >= maxOut) return PunycodeStatus::BigOutput;
        const std::uint32_t t = Threshold(k, bias);
        if (q < t) break;
        output[out++] = EncodeDigit(t + (q - t) % (kBase - t), false);
        q = (q - t) / (kBase - t);
      }
      output[out++] = EncodeDigit(q, caseFlags && caseFlags[j]);
      bias = Adapt(delta, handled + 1, handled == basicCount);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  *outputLength = out;
  return PunycodeStatus::Success;
}

PunycodeStatus PunycodeDecode(std::size_t count, const char* input, std::size_t* outputLength, char32_t* output,
                              bool* caseFlags) noexcept {
  if (count >= kMaxInt) return PunycodeStatus::Overflow;
  const std::size_t maxOut = *outputLength;
  // The basic part ends at the last delimiter; without one there is none.
  std::size_t basicEnd = 0;
  for (std::size_t j = 0; j < count; ++j)
    if (input[j] == kDelimiter) basicEnd = j;
  if (basicEnd > maxOut) return PunycodeStatus::BigOutput;

  std::size_t out = 0;
  for (std::size_t j = 0; j < basicEnd; ++j) {
    const auto c = static_cast<unsigned char>(input[j]);
    if (!IsBasic(c)) return PunycodeStatus::BadInput;
    if (caseFlags) caseFlags[out] = c >= 'A' && c <= 'Z';
    output[out++] = c;
  }

  std::uint32_t n = kInitialN;
  std::uint32_t i = 0;
  std::uint32_t bias = kInitialBias;
  for (std::size_t in = basicEnd > 0 ? basicEnd + 1 : 0; in < count; ++out) {
    const std::uint32_t oldI = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= count) return PunycodeStatus::BadInput;
      const std::uint32_t digit = DecodeDigit(static_cast<unsigned char>(input[in++]));
      if (digit >= kBase) return PunycodeStatus::BadInput;
      if (digit > (kMaxInt - i) / w) return PunycodeStatus::Overflow;
      i += digit * w;
      const std::uint32_t t = Threshold(k, bias);
      if (digit < t) break;
      if (w > kMaxInt / (kBase - t)) return PunycodeStatus::Overflow;
      w *= kBase - t;
    }
    const auto points = static_cast<std::uint32_t>(out + 1);
    bias = Adapt(i - oldI, points, oldI == 0);
    if (i / points > kMaxInt - n) return PunycodeStatus::Overflow;
    n += i / points;
    i %= points;
    if (out >= maxOut) return PunycodeStatus::BigOutput;
    // Insert n at position i.
    std::memmove(output + i + 1, output + i, (out - i) * sizeof *output);
    output[i] = n;
    if (caseFlags) {
      std::memmove(caseFlags + i + 1, caseFlags + i, (out - i) * sizeof *caseFlags);
      const auto last = static_cast<unsigned char>(input[in - 1]);
      caseFlags[i] = last >= 'A' && last <= 'Z';
    }
    ++i;
  }
  *outputLength = out;
  return PunycodeStatus::Success;
}

}  // namespace network_services::url_normalizer
