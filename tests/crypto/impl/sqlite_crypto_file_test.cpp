#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "crypto/impl/access_token.h"
#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/password_check.h"
#include "crypto/impl/sqlite3_exception.h"
#include "crypto/impl/sqlite_crypto_file.h"
#include "tests/crypto/impl/hex.h"
#include "tests/crypto/impl/temp_folder.h"

namespace vlt::crypto::sqlite {
namespace {

using test::FromHex;
using test::Password;
using test::ReadAll;
using test::ToHex;
using test::WriteAll;
using Bytes = std::vector<unsigned char>;

std::int32_t CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const SQLite3Exception& error) {
        EXPECT_STREQ(error.what(), GetSQLiteErrorText(error.GetCode()));
        return error.GetCode();
    }
    return 0;
}

Bytes LittleEndian(std::uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// A side file built byte by byte, independently of the code under test.
Bytes SideFileBytes(const Bytes& verifier, const Bytes& salt, std::uint32_t rounds) {
    Bytes out = LittleEndian(SQLiteCryptoFile::kSignature);
    out.insert(out.end(), verifier.begin(), verifier.end());
    out.insert(out.end(), salt.begin(), salt.end());
    const Bytes r = LittleEndian(rounds);
    out.insert(out.end(), r.begin(), r.end());
    return out;
}

// The verifier computed with OpenSSL alone: HMAC-SHA256 keyed with PBKDF2-HMAC-SHA256 of
// the password, over signature || salt || rounds.
Bytes OracleVerifier(const std::string& password, const Bytes& salt, std::uint32_t rounds) {
    unsigned char key[32];
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                      static_cast<int>(rounds), EVP_sha256(), 32, key);
    Bytes message = LittleEndian(SQLiteCryptoFile::kSignature);
    message.insert(message.end(), salt.begin(), salt.end());
    const Bytes r = LittleEndian(rounds);
    message.insert(message.end(), r.begin(), r.end());
    Bytes mac(32);
    unsigned int length = 0;
    HMAC(EVP_sha256(), key, 32, message.data(), message.size(), mac.data(), &length);
    return mac;
}

class SideFile : public ::testing::Test {
protected:
    std::unique_ptr<SQLiteCryptoFile> Open() {
        return std::make_unique<SQLiteCryptoFile>(m_path, GetCryptoProvider(), GetPasswordBasedCryptoProvider(),
                                                  GetHMACProvider());
    }
    test::TempFolder m_folder;
    std::string m_path = m_folder.File("vault.db-crypto");
};

TEST_F(SideFile, NewFileLayoutIsExactly56Bytes) {
    auto file = Open();
    const Bytes bytes = ReadAll(m_path);
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), LittleEndian(SQLiteCryptoFile::kSignature));
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 36), Bytes(32, 0));
    EXPECT_EQ(Bytes(bytes.begin() + 36, bytes.begin() + 52), Bytes(file->GetSalt().begin(), file->GetSalt().end()));
    EXPECT_EQ(Bytes(bytes.begin() + 52, bytes.end()), (Bytes{0xdc, 0x05, 0, 0}));  // 1500
    EXPECT_EQ(file->GetRounds(), 1500u);
    EXPECT_FALSE(file->HasVerifier());

    struct stat info {};
    ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The replacement leaves no temporary file behind.
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"vault.db-crypto"});

    // Two new vaults do not share a salt.
    test::TempFolder other;
    SQLiteCryptoFile second(other.File("x-crypto"), GetCryptoProvider(), GetPasswordBasedCryptoProvider(),
                            GetHMACProvider());
    EXPECT_NE(second.GetSalt(), file->GetSalt());
}

// Two opens of a new vault at once must agree on one salt: a second creation that replaced
// the first would leave pages written under a salt that no side file records.
TEST_F(SideFile, ConcurrentCreationsAgreeOnOneSalt) {
    for (int round = 0; round < 20; ++round) {
        std::filesystem::remove(m_path);
        std::vector<Buffer> salts(4);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([this, t, &salts] { salts[t] = Open()->GetSalt(); });
        }
        for (auto& thread : threads) thread.join();
        for (int t = 1; t < 4; ++t) EXPECT_EQ(salts[t], salts[0]) << "round " << round;
        const Bytes bytes = ReadAll(m_path);
        ASSERT_EQ(bytes.size(), 56u);
        EXPECT_EQ(Buffer(bytes.begin() + 36, bytes.begin() + 52), salts[0]);
    }
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"vault.db-crypto"});
}

TEST_F(SideFile, DanglingLinkIsReportedNotLoopedOn) {
    std::filesystem::create_symlink(m_folder.File("missing-target"), m_path);
    EXPECT_EQ(CodeOf([&] { Open(); }), kSqliteCantOpen);
}

TEST_F(SideFile, FirstPasswordBecomesThePasswordAndWrongOnesFailWith1003) {
    {
        auto file = Open();
        CheckPasswordAndDeriveKey(*file, Password("alpha"));
    }
    const Bytes afterFirst = ReadAll(m_path);
    ASSERT_EQ(afterFirst.size(), 56u);
    const Bytes salt(afterFirst.begin() + 36, afterFirst.begin() + 52);
    EXPECT_EQ(Bytes(afterFirst.begin() + 4, afterFirst.begin() + 36), OracleVerifier("alpha", salt, 1500));

    auto file = Open();
    EXPECT_EQ(CodeOf([&] { CheckPasswordAndDeriveKey(*file, Password("beta")); }), kIncorrectPassword);
    EXPECT_EQ(CodeOf([&] { CheckPasswordAndDeriveKey(*file, Password("")); }), kIncorrectPassword);
    EXPECT_EQ(ReadAll(m_path), afterFirst);

    const auto key = CheckPasswordAndDeriveKey(*file, Password("alpha"));
    unsigned char expected[32];
    PKCS5_PBKDF2_HMAC("alpha", 5, salt.data(), 16, 1500, EVP_sha256(), 32, expected);
    EXPECT_EQ(Bytes(key->GetData().begin(), key->GetData().end()), Bytes(expected, expected + 32));
    EXPECT_EQ(ReadAll(m_path), afterFirst);
}

TEST_F(SideFile, VerifierFollowsSaltRoundsAndPassword) {
    const Bytes salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        Bytes salt;
        std::uint32_t rounds;
        std::string password;
    };
    Bytes otherSalt = salt;
    otherSalt[15] ^= 1;
    const std::vector<Case> cases = {{salt, 3, "pw"}, {otherSalt, 3, "pw"}, {salt, 4, "pw"}, {salt, 3, ""}};
    std::vector<std::string> seen;
    for (const auto& c : cases) {
        WriteAll(m_path, SideFileBytes(Bytes(32, 0), c.salt, c.rounds));
        auto file = Open();
        const Buffer verifier = file->ComputeVerifier(Password(c.password));
        EXPECT_EQ(Bytes(verifier.begin(), verifier.end()), OracleVerifier(c.password, c.salt, c.rounds));
        EXPECT_EQ(file->ComputeVerifier(Password(c.password)), verifier);
        seen.push_back(ToHex(verifier));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST_F(SideFile, ZeroVerifierAcceptsAnyPasswordOnce) {
    const Bytes salt(16, 7);
    WriteAll(m_path, SideFileBytes(Bytes(32, 0), salt, 5));
    {
        auto file = Open();
        CheckPasswordAndDeriveKey(*file, Password("first"));
    }
    const Bytes bytes = ReadAll(m_path);
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 36), OracleVerifier("first", salt, 5));
    // Salt and rounds are written once and kept.
    const Bytes original = SideFileBytes(Bytes(32, 0), salt, 5);
    EXPECT_EQ(Bytes(bytes.begin() + 36, bytes.end()), Bytes(original.begin() + 36, original.end()));
    auto file = Open();
    EXPECT_EQ(file->GetRounds(), 5u);
    EXPECT_EQ(CodeOf([&] { CheckPasswordAndDeriveKey(*file, Password("second")); }), kIncorrectPassword);
}

TEST_F(SideFile, DamagedFilesAreReportedAndNeverReplaced) {
    struct Case {
        const char* name;
        Bytes content;
        std::int32_t code;
    };
    Bytes truncated = SideFileBytes(Bytes(32, 1), Bytes(16, 2), 1500);
    truncated.resize(40);
    const std::vector<Case> cases = {
        {"56 zero bytes", Bytes(56, 0), kSqliteCorrupt},
        {"40 bytes", truncated, kSqliteIoErrShortRead},
        {"empty", Bytes(), kSqliteIoErrShortRead},
    };
    for (const auto& c : cases) {
        WriteAll(m_path, c.content);
        EXPECT_EQ(CodeOf([&] { Open(); }), c.code) << c.name;
        EXPECT_EQ(ReadAll(m_path), c.content) << c.name;
    }

    // A side file that exists but cannot be read is not replaced by a new one (that would
    // change the salt and lose the vault).
    std::filesystem::remove(m_path);
    std::filesystem::create_directory(m_path);
    EXPECT_EQ(CodeOf([&] { Open(); }), kSqliteIoErrRead);
    EXPECT_TRUE(std::filesystem::is_directory(m_path));
}

TEST_F(SideFile, LongerFileOpensAndKeepsItsTailOnSave) {
    Bytes content = SideFileBytes(OracleVerifier("old", Bytes(16, 3), 2), Bytes(16, 3), 2);
    content.insert(content.end(), {0xde, 0xad, 0xbe, 0xef});
    WriteAll(m_path, content);
    auto file = Open();
    CheckPasswordAndDeriveKey(*file, Password("old"));
    file->SetVerifier(file->ComputeVerifier(Password("new")));
    file->Save();
    const Bytes bytes = ReadAll(m_path);
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 56), SideFileBytes(OracleVerifier("new", Bytes(16, 3), 2),
                                                                       Bytes(16, 3), 2));
    EXPECT_EQ(Bytes(bytes.begin() + 56, bytes.end()), (Bytes{0xde, 0xad, 0xbe, 0xef}));
}

TEST_F(SideFile, SetVerifierAndCheckVerifierSizes) {
    auto file = Open();
    EXPECT_EQ(CodeOf([&] { file->SetVerifier(Buffer(31, 1)); }), kInvalidArguments);
    file->SetVerifier(Buffer(32, 9));
    EXPECT_TRUE(file->HasVerifier());
    EXPECT_TRUE(file->CheckVerifier(Buffer(32, 9)));
    EXPECT_FALSE(file->CheckVerifier(Buffer(33, 9)));
    EXPECT_FALSE(file->CheckVerifier(Buffer(32, 8)));
}

TEST_F(SideFile, AccessTokenLayoutAndChecks) {
    auto file = Open();
    const auto key = CheckPasswordAndDeriveKey(*file, Password("alpha"));
    const Buffer token = MakeAccessToken(file->GetVerifier(), file->GetSalt(), file->GetRounds(), key);
    ASSERT_EQ(token.size(), 84u);
    EXPECT_EQ(Buffer(token.begin(), token.begin() + 32), file->GetVerifier());
    EXPECT_EQ(Buffer(token.begin() + 32, token.begin() + 48), file->GetSalt());
    EXPECT_EQ(Bytes(token.begin() + 48, token.begin() + 52), LittleEndian(1500));
    EXPECT_EQ(Buffer(token.begin() + 52, token.end()), key->GetData());
    EXPECT_EQ(CheckAccessTokenAndTakeKey(*file, token)->GetData(), key->GetData());

    // Wrong sizes and any single changed bit in the first 52 bytes: 1004.
    for (std::size_t size : {83u, 85u, 0u}) {
        Buffer wrong = token;
        wrong.resize(size);
        EXPECT_EQ(CodeOf([&] { CheckAccessTokenAndTakeKey(*file, wrong); }), kInvalidAccessToken) << size;
        EXPECT_EQ(CodeOf([&] { CopyAccessToken(wrong); }), kInvalidAccessToken) << size;
    }
    for (std::size_t bit = 0; bit < 52 * 8; bit += 13) {
        Buffer flipped = token;
        flipped[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        EXPECT_EQ(CodeOf([&] { CheckAccessTokenAndTakeKey(*file, flipped); }), kInvalidAccessToken) << bit;
    }
    // A side file without a password takes no token, not even one that repeats its bytes.
    auto fresh = std::make_unique<SQLiteCryptoFile>(m_folder.File("fresh.db-crypto"), GetCryptoProvider(),
                                                    GetPasswordBasedCryptoProvider(), GetHMACProvider());
    ASSERT_FALSE(fresh->HasVerifier());
    const Buffer forged = MakeAccessToken(fresh->GetVerifier(), fresh->GetSalt(), fresh->GetRounds(), key);
    EXPECT_EQ(CodeOf([&] { CheckAccessTokenAndTakeKey(*fresh, forged); }), kInvalidAccessToken);
    // A change of password makes the token useless.
    file->SetVerifier(file->ComputeVerifier(Password("beta")));
    file->Save();
    auto reread = Open();
    EXPECT_EQ(CodeOf([&] { CheckAccessTokenAndTakeKey(*reread, token); }), kInvalidAccessToken);
}

TEST(SQLiteErrorText, LayerTextsAndEngineTexts) {
    EXPECT_STREQ(GetSQLiteErrorText(1001), "Invalid arguments");
    EXPECT_STREQ(GetSQLiteErrorText(1002), "A crypto codec isn't set");
    EXPECT_STREQ(GetSQLiteErrorText(1003), "Incorrect database password");
    EXPECT_STREQ(GetSQLiteErrorText(1004), "unknown error");
    // Every other code reads as the engine itself words it.
    std::vector<int> codes = {1004, 1000, 1005, 9999, -1, 100, 101, 516, 522, 266, 778, 1034, 1290, 2570, 3338};
    for (int code = 0; code <= 30; ++code) codes.push_back(code);
    for (int code : codes) {
        EXPECT_STREQ(GetSQLiteErrorText(code), sqlite3_errstr(code)) << code;
    }
    const SQLite3Exception error(kIncorrectPassword);
    EXPECT_EQ(error.GetCode(), 1003);
    EXPECT_STREQ(error.what(), "Incorrect database password");
}

}  // namespace
}  // namespace vlt::crypto::sqlite
