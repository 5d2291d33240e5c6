// Names and text fields of ISO 9660 images. The image code keeps every name as UTF-8 and
// meets two forms on disk: single-byte ISO 9660 names and fields (8.3 names, upper case)
// and Joliet names and fields in UCS-2 big-endian. Only the Basic Multilingual Plane is
// handled: one UCS-2 unit is one character, surrogate units pass through unpaired.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace iso9660 {

inline constexpr std::uint32_t kSectorSize = 2048;

// Decodes the character at the start of text (at most 3 bytes) into *unit and returns the
// bytes used (1 to 3; 0 for an empty text). A malformed, overlong or 4-byte sequence gives
// U+FFFD and uses 1 byte.
std::size_t DecodeUtf8Char(std::string_view text, char16_t* unit);
// Encodes unit as UTF-8 into out (room for 3 bytes) and returns the bytes written.
std::size_t EncodeUtf8Char(char16_t unit, char* out);
// The number of UCS-2 units that decoding text gives.
std::size_t CountUcs2Units(std::string_view text);
// text as UCS-2 units; with big_endian the bytes of every unit are swapped so that the
// units' memory holds big-endian order. The length in bytes is twice the size.
std::u16string Utf8ToUcs2(std::string_view text, bool big_endian);
// Walks both texts while equal and returns the first unequal pair's difference (a minus b,
// as unsigned 16-bit values; an ended text counts as a zero unit), 0 when both end together.
int CompareUcs2(std::u16string_view a, std::u16string_view b);

// The 8.3 form of a name in upper case: up to 8 bytes before the last '.', then the '.' and
// up to 3 bytes after it. No character is replaced and no version suffix is added.
std::string IsoNameForm(std::string_view name);
// The name in UCS-2 big-endian, as a Joliet record holds it.
std::u16string JolietNameForm(std::string_view name);
// Order of the ISO name space: the ISO forms split at their first '.', base then extension
// compared bytewise (an empty extension first). Negative when a sorts before b.
int IsoOrder(std::string_view a, std::string_view b);
// Order used for lookups and the Joliet name space: the UCS-2 forms split at their first
// '.', base then extension compared by CompareUcs2. Negative when a sorts before b.
int NameOrder(std::string_view a, std::string_view b);

// A single-byte field or name: up to length bytes, ending at a zero byte, lower-cased,
// trailing spaces removed. A version suffix such as ";1" stays.
std::string DecodeIsoText(const std::uint8_t* bytes, std::size_t length);
// A UCS-2 big-endian field or name: length rounded down to even, a zero unit ends the text,
// trailing spaces removed.
std::string DecodeJolietText(const std::uint8_t* bytes, std::size_t length);
// Removes trailing spaces.
void TrimRight(std::string& text);
// The text upper-cased in the current locale.
std::string UpperCaseCopy(std::string_view text);

// Sectors that bytes occupy: ceil(bytes / 2048).
constexpr std::uint32_t SectorsOf(std::uint32_t bytes) noexcept {
  return bytes / kSectorSize + (bytes % kSectorSize != 0 ? 1 : 0);
}
// bytes rounded up to whole sectors (computed in 64 bits, so a length near 4 GiB does
// not wrap to 0).
constexpr std::uint64_t RoundToSector(std::uint32_t bytes) noexcept {
  return std::uint64_t{SectorsOf(bytes)} * kSectorSize;
}
// The little-endian value of count bytes (1 to 4).
constexpr std::uint32_t ReadLsb(const std::uint8_t* bytes, int count) noexcept {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
  return value;
}

}  // namespace iso9660
