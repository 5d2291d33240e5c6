#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "crypto/impl/crypto_key.h"
#include "crypto/impl/crypto_osx.h"
#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/vlt_crypto_exception.h"
#include "tests/crypto/impl/hex.h"

namespace vlt::crypto {
namespace {

using test::FromHex;
using test::FromText;
using test::Repeat;
using test::ToHex;

const char kNistKey[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char kNistIv[] = "000102030405060708090a0b0c0d0e0f";
const char kNistPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kNistCipher[] =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
// The PKCS#7 block (16 bytes of 0x10) that follows the four NIST blocks in CBC.
const char kNistPaddingBlock[] = "3f461796d6b0d6b2e0c2a72b4d80e644";

TEST(Sha256, MatchesPublishedDigests) {
    struct Case {
        Buffer input;
        const char* digest;
    };
    const std::vector<Case> cases = {
        {Buffer(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {FromText("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {FromText("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {Repeat('a', 1000000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    const auto crypto = GetCryptoProvider();
    for (const auto& c : cases) {
        const Buffer digest = crypto->Hash(c.input);
        EXPECT_EQ(digest.size(), 32u);
        EXPECT_EQ(ToHex(digest), c.digest) << "input of " << c.input.size() << " bytes";
    }
}

TEST(HmacSha256, MatchesRfc4231) {
    struct Case {
        const char* name;
        Buffer key;
        Buffer data;
        const char* mac;  // compared over its length (case 5 is truncated to 128 bits)
    };
    const std::vector<Case> cases = {
        {"1", Repeat(0x0b, 20), FromText("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"2", FromText("Jefe"), FromText("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"3", Repeat(0xaa, 20), Repeat(0xdd, 50), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"4", FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Repeat(0xcd, 50),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"5", Repeat(0x0c, 20), FromText("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
        {"6", Repeat(0xaa, 131), FromText("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"7", Repeat(0xaa, 131),
         FromText("This is a test using a larger than block-size key and a larger than block-size data. The key "
                  "needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    const auto hmac = GetHMACProvider();
    for (const auto& c : cases) {
        const Buffer mac = hmac->CalculateHmacByPlainTextKey(c.key, c.data);
        ASSERT_EQ(mac.size(), 32u) << "case " << c.name;
        const std::string expected = c.mac;
        EXPECT_EQ(ToHex(mac).substr(0, expected.size()), expected) << "case " << c.name;
    }
}

TEST(HmacSha256, ImportedKeyEqualsPlainKeyAndEmptyKeyIsValid) {
    const auto hmac = GetHMACProvider();
    const Buffer keyBytes = FromHex(kNistKey);
    const auto key = CreateKeyFromData(keyBytes);
    const Buffer data = FromText("page one");
    EXPECT_EQ(hmac->CalculateHmacByImportedKey(key, data), hmac->CalculateHmacByPlainTextKey(keyBytes, data));
    // HMAC with an empty key and empty data is defined (RFC 2104).
    EXPECT_EQ(ToHex(hmac->CalculateHmacByPlainTextKey(Buffer(), Buffer())),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(Aes256Cbc, EncryptMatchesNistVectorFollowedByPaddingBlock) {
    const auto crypto = GetCryptoProvider();
    const auto key = CreateKeyFromData(FromHex(kNistKey));
    Buffer data = FromHex(kNistPlain);
    crypto->Encrypt(key, FromHex(kNistIv), data);
    // A whole-block plaintext gains a whole padding block.
    EXPECT_EQ(ToHex(data), std::string(kNistCipher) + kNistPaddingBlock);
}

TEST(Aes256Cbc, DecryptOfNistVectorNeedsPadding) {
    const auto crypto = GetCryptoProvider();
    const auto key = CreateKeyFromData(FromHex(kNistKey));

    Buffer padded = FromHex(std::string(kNistCipher) + kNistPaddingBlock);
    ASSERT_TRUE(crypto->TryDecrypt(key, FromHex(kNistIv), padded));
    EXPECT_EQ(ToHex(padded), kNistPlain);

    // The bare NIST ciphertext ends in plaintext byte 0x10 without fifteen more: not valid
    // PKCS#7, so decryption reports failure and keeps the size.
    Buffer bare = FromHex(kNistCipher);
    EXPECT_FALSE(crypto->TryDecrypt(key, FromHex(kNistIv), bare));
    EXPECT_EQ(bare.size(), 64u);
}

TEST(Aes256Cbc, CiphertextLengthsAndRoundTrips) {
    const auto crypto = GetCryptoProvider();
    const auto key = CreateKeyFromData(FromHex(kNistKey));
    const Buffer iv = FromHex(kNistIv);
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1008u}) {
        Buffer plain(n);
        for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<unsigned char>(i * 7 + 1);
        Buffer data = plain;
        crypto->Encrypt(key, iv, data);
        EXPECT_EQ(data.size(), 16 * (n / 16 + 1)) << n;
        ASSERT_TRUE(crypto->TryDecrypt(key, iv, data)) << n;
        EXPECT_EQ(data, plain) << n;
    }
}

TEST(Aes256Cbc, TryDecryptFailsWithoutThrowing) {
    const auto crypto = GetCryptoProvider();
    const auto key = CreateKeyFromData(FromHex(kNistKey));
    const auto otherKey = CreateKeyFromData(Repeat(0x42, 32));
    const Buffer iv = FromHex(kNistIv);

    Buffer notBlocks(17, 0x33);
    EXPECT_FALSE(crypto->TryDecrypt(key, iv, notBlocks));
    EXPECT_EQ(notBlocks.size(), 17u);

    Buffer empty;
    EXPECT_FALSE(crypto->TryDecrypt(key, iv, empty));

    Buffer shortIv = FromHex(kNistCipher);
    EXPECT_FALSE(crypto->TryDecrypt(key, Buffer(8), shortIv));

    // A wrong key fails whenever the decrypted padding is not valid; count the successes
    // instead of assuming any single ciphertext fails (a random 0x01 ending is valid).
    int wrongKeyAccepted = 0;
    for (int i = 0; i < 64; ++i) {
        Buffer data(48, static_cast<unsigned char>(i));
        crypto->Encrypt(key, iv, data);
        Buffer copy = data;
        if (crypto->TryDecrypt(otherKey, iv, copy)) ++wrongKeyAccepted;
    }
    EXPECT_LT(wrongKeyAccepted, 16);
}

TEST(Aes256Cbc, EncryptRejectsMissingKeyOrShortIv) {
    const auto crypto = GetCryptoProvider();
    Buffer data(10, 1);
    EXPECT_THROW(crypto->Encrypt(nullptr, FromHex(kNistIv), data), VltCryptoException);
    const auto key = CreateKeyFromData(FromHex(kNistKey));
    try {
        crypto->Encrypt(key, Buffer(4), data);
        FAIL() << "short IV accepted";
    } catch (const VltCryptoException& error) {
        EXPECT_STREQ(error.what(), "CryptoOSX::Encrypt() failed");
    }
}

TEST(CryptoKey, AcceptsExactly32Bytes) {
    for (std::size_t n : {0u, 31u, 33u}) {
        try {
            CreateKeyFromData(Buffer(n, 1));
            FAIL() << n << " bytes accepted";
        } catch (const VltCryptoException& error) {
            EXPECT_STREQ(error.what(), "CreateKeyFromData() invalid argument");
        }
        try {
            CryptoKey<32> key{Buffer(n, 1)};
            FAIL() << n << " bytes accepted";
        } catch (const VltCryptoException& error) {
            EXPECT_STREQ(error.what(), "CryptoKey::CryptoKey() invalid argument");
        }
    }
    const Buffer bytes = FromHex(kNistKey);
    EXPECT_EQ(CreateKeyFromData(bytes)->GetData(), bytes);
    static_assert(CryptoKey<32>::KeySize == 32);
}

TEST(Random, GivesRequestedCountAndDiffers) {
    const auto crypto = GetCryptoProvider();
    EXPECT_TRUE(crypto->Random(0).empty());
    EXPECT_EQ(crypto->Random(5).size(), 5u);
    EXPECT_NE(crypto->Random(16), crypto->Random(16));
}

TEST(Providers, AreOneObject) {
    const auto crypto = GetCryptoProvider();
    const auto pbc = GetPasswordBasedCryptoProvider();
    const auto hmac = GetHMACProvider();
    EXPECT_EQ(dynamic_cast<const void*>(crypto.get()), dynamic_cast<const void*>(pbc.get()));
    EXPECT_EQ(dynamic_cast<const void*>(crypto.get()), dynamic_cast<const void*>(hmac.get()));
    EXPECT_EQ(GetCryptoProvider(), crypto);
}

TEST(DeriveKey, IsPbkdf2OfThePasswordAndNeedsSharedOwnership) {
    const auto pbc = GetPasswordBasedCryptoProvider();
    const Buffer salt = FromText("salt");
    const auto key = pbc->DeriveKey(test::Password("password"), salt, 2);
    EXPECT_EQ(ToHex(key->GetData()), "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    EXPECT_EQ(pbc->DeriveKey(test::Password("password"), salt, 2)->GetData(), key->GetData());

    CryptoOSX unowned;
    EXPECT_THROW(unowned.DeriveKey(test::Password("password"), salt, 2), boost::bad_weak_ptr);
}

}  // namespace
}  // namespace vlt::crypto
