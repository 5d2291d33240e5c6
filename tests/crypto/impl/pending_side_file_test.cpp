#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "crypto/impl/crypto_providers.h"
#include "crypto/impl/password_check.h"
#include "crypto/impl/pending_side_file.h"
#include "crypto/impl/sqlite3_exception.h"
#include "crypto/impl/sqlite_crypto_file.h"
#include "tests/crypto/impl/hex.h"
#include "tests/crypto/impl/temp_folder.h"

namespace vlt::crypto::sqlite {
namespace {

using test::Password;
using test::ReadAll;
using test::WriteAll;
using Bytes = std::vector<unsigned char>;

// A vault whose password is being changed from "old" to "new", stopped at a chosen point:
// the side file holds the old verifier, the pending file the new one, and page 1 of the
// vault file is encrypted under the old key (re-key not committed) or the new key
// (re-key committed).
class PendingChange : public ::testing::Test {
protected:
    void SetUp() override {
        auto file = OpenSideFile();
        m_oldKey = CheckPasswordAndDeriveKey(*file, Password("old"));
        m_newKey = file->DeriveKey(Password("new"));
        m_salt = file->GetSalt();
        m_oldSideFile = ReadAll(m_sideFile);
        file->SetVerifier(file->ComputeVerifier(Password("new")));
        file->SavePending();
        m_newSideFile = ReadAll(m_pendingFile);
    }

    std::unique_ptr<SQLiteCryptoFile> OpenSideFile() {
        return std::make_unique<SQLiteCryptoFile>(m_sideFile, GetCryptoProvider(), GetPasswordBasedCryptoProvider(),
                                                  GetHMACProvider());
    }

    // Page 1 as the page codec stores it: the engine's header in the first 1008 bytes,
    // encrypted with IV = salt (offset 0).
    void WritePageOne(const boost::shared_ptr<IKey>& key) {
        Buffer page(1008, 0);
        std::memcpy(page.data(), "SQLite format 3", 16);
        page[16] = 0x04;  // page size 1024, big-endian
        GetCryptoProvider()->Encrypt(key, m_salt, page);
        ASSERT_EQ(page.size(), 1024u);
        Bytes file(page.begin(), page.end());
        file.resize(4096, 0x77);  // more pages follow
        WriteAll(m_vaultFile, file);
    }

    PendingSideFile Resolve(const char* password) {
        return ResolvePendingSideFile(m_sideFile, Password(password), VaultFilePageOneCheck(m_vaultFile, GetCryptoProvider()),
                                      GetCryptoProvider(), GetPasswordBasedCryptoProvider(), GetHMACProvider());
    }

    bool PendingExists() const { return std::filesystem::exists(m_pendingFile); }

    test::TempFolder m_folder;
    std::string m_vaultFile = m_folder.File("vault.db");
    std::string m_sideFile = m_folder.File("vault.db-crypto");
    std::string m_pendingFile = SQLiteCryptoFile::PendingFileName(m_sideFile);
    boost::shared_ptr<IKey> m_oldKey;
    boost::shared_ptr<IKey> m_newKey;
    Buffer m_salt;
    Bytes m_oldSideFile;
    Bytes m_newSideFile;
};

TEST_F(PendingChange, PendingFileIsComplete) {
    EXPECT_EQ(m_pendingFile, m_sideFile + "-new");
    ASSERT_EQ(m_newSideFile.size(), 56u);
    // Only the verifier differs; the side file itself is untouched until the commit.
    EXPECT_EQ(Bytes(m_newSideFile.begin() + 36, m_newSideFile.end()),
              Bytes(m_oldSideFile.begin() + 36, m_oldSideFile.end()));
    EXPECT_NE(m_newSideFile, m_oldSideFile);
    EXPECT_EQ(ReadAll(m_sideFile), m_oldSideFile);
}

TEST_F(PendingChange, CommitAndDiscard) {
    {
        auto file = OpenSideFile();
        file->SetVerifier(file->ComputeVerifier(Password("new")));
        file->CommitPending();
    }
    EXPECT_EQ(ReadAll(m_sideFile), m_newSideFile);
    EXPECT_FALSE(PendingExists());
    auto file = OpenSideFile();
    EXPECT_EQ(CheckPasswordAndDeriveKey(*file, Password("new"))->GetData(), m_newKey->GetData());

    file->SavePending();
    EXPECT_TRUE(PendingExists());
    file->DiscardPending();
    EXPECT_FALSE(PendingExists());
    file->DiscardPending();  // nothing left: no error
    EXPECT_EQ(m_folder.Names(), (std::vector<std::string>{"vault.db-crypto"}));
}

TEST_F(PendingChange, CrashBeforeReKeyCommitKeepsTheOldSideFile) {
    WritePageOne(m_oldKey);
    struct Case {
        const char* password;
        PendingSideFile outcome;
        bool pendingLeft;
    };
    // The new password does not open the pages: nothing is decided and nothing changes.
    // The old one does: the pending file is dropped.
    for (const Case c : {Case{"new", PendingSideFile::Undecided, true}, Case{"wrong", PendingSideFile::Undecided, true},
                         Case{"old", PendingSideFile::KeptCurrent, false}}) {
        EXPECT_EQ(Resolve(c.password), c.outcome) << c.password;
        EXPECT_EQ(PendingExists(), c.pendingLeft) << c.password;
        EXPECT_EQ(ReadAll(m_sideFile), m_oldSideFile) << c.password;
    }
    EXPECT_EQ(Resolve("old"), PendingSideFile::None);
    auto file = OpenSideFile();
    EXPECT_EQ(CheckPasswordAndDeriveKey(*file, Password("old"))->GetData(), m_oldKey->GetData());
}

TEST_F(PendingChange, CrashAfterReKeyCommitTakesThePendingFile) {
    WritePageOne(m_newKey);
    EXPECT_EQ(Resolve("old"), PendingSideFile::Undecided);
    EXPECT_TRUE(PendingExists());
    EXPECT_EQ(ReadAll(m_sideFile), m_oldSideFile);

    EXPECT_EQ(Resolve("new"), PendingSideFile::TookPending);
    EXPECT_FALSE(PendingExists());
    EXPECT_EQ(ReadAll(m_sideFile), m_newSideFile);
    auto file = OpenSideFile();
    EXPECT_EQ(CheckPasswordAndDeriveKey(*file, Password("new"))->GetData(), m_newKey->GetData());
    EXPECT_EQ(m_folder.Names(), (std::vector<std::string>{"vault.db", "vault.db-crypto"}));
}

TEST_F(PendingChange, TokenKeyResolvesTheSameWay) {
    WritePageOne(m_newKey);
    const auto check = VaultFilePageOneCheck(m_vaultFile, GetCryptoProvider());
    EXPECT_EQ(ResolvePendingSideFile(m_sideFile, m_oldKey, check, GetCryptoProvider(),
                                     GetPasswordBasedCryptoProvider(), GetHMACProvider()),
              PendingSideFile::Undecided);
    EXPECT_EQ(ResolvePendingSideFile(m_sideFile, m_newKey, check, GetCryptoProvider(),
                                     GetPasswordBasedCryptoProvider(), GetHMACProvider()),
              PendingSideFile::TookPending);
    EXPECT_EQ(ReadAll(m_sideFile), m_newSideFile);
}

TEST_F(PendingChange, UnreadablePendingFileIsDiscarded) {
    WritePageOne(m_oldKey);
    Bytes torn = m_newSideFile;
    torn.resize(30);
    WriteAll(m_pendingFile, torn);
    EXPECT_EQ(Resolve("old"), PendingSideFile::Discarded);
    EXPECT_FALSE(PendingExists());
    EXPECT_EQ(ReadAll(m_sideFile), m_oldSideFile);
}

// An open elsewhere while the change is still running must not settle it: the resolver
// waits for the change to finish instead of dropping the pending file as "not applied yet".
TEST_F(PendingChange, RunningChangeIsNotSettledUnderneathIt) {
    WritePageOne(m_oldKey);
    auto change = OpenSideFile();
    change->SetVerifier(change->ComputeVerifier(Password("new")));
    change->SavePending();  // holds the pending file's lock from here

    PendingSideFile outcome = PendingSideFile::Undecided;
    std::thread opener([&] { outcome = Resolve("old"); });
    // Give the opener the chance to run into the pending file while the pages are still
    // under the old key; the outcome below does not depend on whether it did.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WritePageOne(m_newKey);  // the re-key commits
    EXPECT_NO_THROW(change->CommitPending());
    opener.join();

    EXPECT_EQ(outcome, PendingSideFile::None);
    EXPECT_EQ(ReadAll(m_sideFile), m_newSideFile);
    EXPECT_FALSE(PendingExists());
}

TEST_F(PendingChange, PageOneCheckRejectsMissingShortAndForeignFiles) {
    const auto check = VaultFilePageOneCheck(m_vaultFile, GetCryptoProvider());
    EXPECT_FALSE(check(m_oldKey, m_salt));  // no vault file yet
    WriteAll(m_vaultFile, Bytes(1000, 0));
    EXPECT_FALSE(check(m_oldKey, m_salt));
    WritePageOne(m_oldKey);
    EXPECT_TRUE(check(m_oldKey, m_salt));
    EXPECT_FALSE(check(m_newKey, m_salt));
    Buffer otherSalt = m_salt;
    otherSalt[0] ^= 1;
    EXPECT_FALSE(check(m_oldKey, otherSalt));
}

}  // namespace
}  // namespace vlt::crypto::sqlite
