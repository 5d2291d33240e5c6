// Punycode (RFC 3492): the ASCII spelling of one label of an international host name.
// Both directions work on caller-given arrays, never write beyond the given output length
// and do all arithmetic on unsigned 32-bit values with overflow tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace network_services::url_normalizer {

enum class PunycodeStatus : std::uint32_t {
  Success = 0,
  BadInput = 1,
  // The output does not fit the room given.
  BigOutput = 2,
  Overflow = 3,
};

// Encodes count code points. On entry *outputLength is the room in output; on success it
// is the number of characters written (no terminating zero). caseFlags (may be null) asks
// for the upper-case spelling of the flagged code points.
PunycodeStatus PunycodeEncode(std::size_t count, const char32_t* input, const bool* caseFlags,
                              std::size_t* outputLength, char* output) noexcept;

// Decodes count characters, same convention. caseFlags (may be null) receives, for each
// code point, whether its last character was an upper-case letter.
PunycodeStatus PunycodeDecode(std::size_t count, const char* input, std::size_t* outputLength, char32_t* output,
                              bool* caseFlags) noexcept;

}  // namespace network_services::url_normalizer
