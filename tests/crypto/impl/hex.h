#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "crypto/impl/buffer.h"

namespace vlt::crypto::test {

inline Buffer FromHex(std::string_view hex) {
    Buffer out;
    auto nibble = [](char c) -> unsigned char {
        if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
        return static_cast<unsigned char>(c - 'A' + 10);
    };
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<unsigned char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return out;
}

inline std::string ToHex(const Buffer& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

inline Buffer FromText(std::string_view text) {
    return Buffer(text.begin(), text.end());
}

inline SafeString8_t Password(std::string_view text) {
    return SafeString8_t(text.begin(), text.end());
}

inline Buffer Repeat(unsigned char value, std::size_t count) {
    return Buffer(count, value);
}

}  // namespace vlt::crypto::test
