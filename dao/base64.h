#pragma once

#include <span>
#include <string>

#include "crypto/impl/buffer.h"

namespace vlt::dao {

// Standard Base64 (RFC 4648: "A"-"Z", "a"-"z", "0"-"9", "+", "/", "=" padding, no line
// breaks): the stored text form of the vault's encrypted values and of account icons.

// Three bytes give four characters; a final group of one or two bytes gives two or three
// characters followed by "==" or "=".
std::string EncodeBase64(std::span<const unsigned char> bytes);

// Reads text in groups of four characters, a shorter final group as if padded with "=".
// Each character other than "=" puts its 6-bit value at bit 18, 12, 6 or 0 of a 24-bit
// group by its place in the group, a character outside the alphabet counting as 0; a group
// with k characters other than "=" gives k - 1 bytes, most significant first. Never fails;
// the bytes land in page-locked memory, since they may be a secret's ciphertext.
vlt::crypto::Buffer DecodeBase64(const std::string& text);

}  // namespace vlt::dao
