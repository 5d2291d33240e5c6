#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/impl/access_token.h"
#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/password_check.h"
#include "crypto/impl/sqlite3_exception.h"
#include "crypto/impl/sqlite_crypto_file.h"
#include "tests/crypto/impl/hex.h"
#include "tests/crypto/impl/temp_folder.h"

namespace vlt::crypto::sqlite {
namespace {

using Bytes = std::vector<unsigned char>;

// A side file whose rounds field reads zero (a damaged file: none is ever written so) is
// refused as a damaged file by every derivation, and the file stays as it was.
TEST(SideFileZeroRounds, DerivationRefusesTheFileAsDamaged) {
    test::TempFolder folder;
    const std::string path = folder.File("vault.db-crypto");
    Bytes content = {0x53, 0x4c, 0x56, 0x43};  // signature
    content.resize(4 + 32, 0);                  // no verifier yet
    for (unsigned char i = 0; i < 16; ++i) content.push_back(static_cast<unsigned char>(0x10 + i));
    content.resize(56, 0);  // rounds 0
    test::WriteAll(path, content);

    SQLiteCryptoFile file(path, GetCryptoProvider(), GetPasswordBasedCryptoProvider(), GetHMACProvider());
    ASSERT_EQ(file.GetRounds(), 0u);
    const SafeString8_t password = test::Password("secret");

    const auto codeOf = [](auto call) -> std::int32_t {
        try {
            call();
        } catch (const SQLite3Exception& error) {
            return error.GetCode();
        }
        return 0;
    };
    EXPECT_EQ(codeOf([&] { file.DeriveKey(password); }), kSqliteCorrupt);
    EXPECT_EQ(codeOf([&] { file.ComputeVerifier(password); }), kSqliteCorrupt);
    EXPECT_EQ(codeOf([&] { CheckPasswordAndDeriveKey(file, password); }), kSqliteCorrupt);
    // The failed first password took nothing: the file is unchanged.
    EXPECT_FALSE(file.HasVerifier());
    EXPECT_EQ(test::ReadAll(path), content);
}

}  // namespace
}  // namespace vlt::crypto::sqlite
