#include "dao/base64.h"

#include <array>
#include <cstdint>

namespace vlt::dao {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of every byte; 0 for "=" and for everything outside the alphabet.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string EncodeBase64(std::span<const unsigned char> bytes) {
    std::string text;
    text.reserve(4 * (bytes.size() / 3) + 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += kAlphabet[(group >> 6) & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

vlt::crypto::Buffer DecodeBase64(const std::string& text) {
    vlt::crypto::Buffer bytes;
    // Reserved once: a page-locked buffer that grew would have to move its content.
    bytes.reserve((text.size() + 3) / 4 * 3);
    for (std::size_t start = 0; start < text.size(); start += 4) {
        std::uint32_t group = 0;
        int characters = 0;
        for (std::size_t j = 0; j < 4 && start + j < text.size(); ++j) {
            const char c = text[start + j];
            if (c == '=') continue;
            group |= std::uint32_t{kDecodeTable[static_cast<unsigned char>(c)]} << (18 - 6 * j);
            ++characters;
        }
        for (int k = 0; k < characters - 1; ++k) bytes.push_back(static_cast<unsigned char>(group >> (16 - 8 * k)));
    }
    return bytes;
}

}  // namespace vlt::dao
