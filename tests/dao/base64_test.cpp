#include "dao/base64.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vlt::dao::DecodeBase64;
using vlt::dao::EncodeBase64;

std::vector<unsigned char> Bytes(const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); }

std::string Decoded(const std::string& text) {
    const vlt::crypto::Buffer bytes = DecodeBase64(text);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Base64, Rfc4648VectorsBothWays) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64(Bytes(c.plain)), c.encoded) << c.plain;
        EXPECT_EQ(Decoded(c.encoded), c.plain) << c.encoded;
    }
}

TEST(Base64, EveryByteValueAndLengthRoundTrips) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<unsigned char>(255 - i));
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string text = EncodeBase64(part);
        ASSERT_EQ(text.size(), (length + 2) / 3 * 4) << length;
        const vlt::crypto::Buffer back = DecodeBase64(text);
        ASSERT_EQ(std::vector<unsigned char>(back.begin(), back.end()), part) << length;
    }
    // The two characters beyond the letters and digits.
    EXPECT_EQ(EncodeBase64(std::vector<unsigned char>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, CharactersOutsideTheAlphabetCountAsZero) {
    // "*" and "-" stand where "A" (0) would: "*m9v" reads as "Am9v".
    EXPECT_EQ(Decoded("*m9v"), Decoded("Am9v"));
    EXPECT_EQ(Decoded("Zm9-"), Decoded("Zm9A"));
    // URL-safe letters are not the standard alphabet.
    EXPECT_EQ(Decoded("__8="), Decoded("AA8="));
}

TEST(Base64, ShortFinalGroupsReadAsPadded) {
    const struct {
        const char* text;
        const char* plain;
    } cases[] = {
        {"Zm9vYg", "foob"},   // two characters: one byte
        {"Zm9vYmE", "fooba"}, // three characters: two bytes
        {"Zm9vY", "foo"},     // one character: no byte
        {"Z", ""},
        {"====", ""},
        {"Zg=", "f"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decoded(c.text), c.plain) << c.text;
}

TEST(Base64, PaddingInsideAGroupOnlyMarksAMissingCharacter) {
    // A group with k characters other than "=" gives k - 1 bytes, each character at its own
    // place: "Z=g=" is Z at bits 18-23 and g at bits 6-11.
    const vlt::crypto::Buffer bytes = DecodeBase64("Z=g=");
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 0x64);  // Z = 25: 011001 00
}

}  // namespace
