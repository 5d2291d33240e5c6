#include "dao/value_cipher.h"

#include <exception>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/crypto_key.h"
#include "dao/dao_exceptions.h"
#include "dao/vault_schema.h"
#include "vault_test_support.h"

namespace {

using vlt::dao::ConnectionList;
using vlt::dao::DecryptValue;
using vlt::dao::EncryptValue;

// A vault connection (the working connection of the lists below) and its page key.
class ValueCipher : public ::testing::Test {
protected:
    void SetUp() override {
        m_vault = boost::make_shared<vlt::dao::Database>(vault_test::OpenVault(m_folder.File("vault.db"), "pw"));
        m_key = vlt::dao::GetCryptoKey(Connections());
    }

    ConnectionList Connections() const { return {m_vault}; }

    static boost::shared_ptr<vlt::crypto::IKey> OtherKey() {
        return vlt::crypto::CreateKeyFromData(vlt::crypto::Buffer(32, 0x5A));
    }

    vault_test::TempFolder m_folder;
    boost::shared_ptr<vlt::dao::Database> m_vault;
    boost::shared_ptr<vlt::crypto::IKey> m_key;
};

TEST_F(ValueCipher, StoredLengthFollowsThePaddedBlocksAndReadsBack) {
    for (std::size_t length = 0; length < 48; ++length) {
        const std::string plain(length, static_cast<char>('a' + length % 26));
        const std::string stored = EncryptValue(Connections(), m_key, plain);
        const std::size_t expected = length < 16 ? 44 : length < 32 ? 64 : 88;
        ASSERT_EQ(stored.size(), expected) << length;
        ASSERT_EQ(DecryptValue(Connections(), m_key, stored), plain) << length;
    }
}

TEST_F(ValueCipher, EveryEncryptionDrawsAFreshIv) {
    const std::string first = EncryptValue(Connections(), m_key, "secret");
    const std::string second = EncryptValue(Connections(), m_key, "secret");
    EXPECT_NE(first, second);
    EXPECT_NE(first.substr(0, 20), second.substr(0, 20));  // the IV's characters differ
    EXPECT_EQ(DecryptValue(Connections(), m_key, first), "secret");
    EXPECT_EQ(DecryptValue(Connections(), m_key, second), "secret");
}

TEST_F(ValueCipher, BinaryTextWithNulBytesRoundTrips) {
    const std::string plain("a\0b\xff'\"", 6);
    EXPECT_EQ(DecryptValue(Connections(), m_key, EncryptValue(Connections(), m_key, plain)), plain);
}

TEST_F(ValueCipher, AnotherKeyDoesNotDecrypt) {
    // The padding check is the only check: a wrong key passes it about once in 256 values
    // (and then gives other bytes); otherwise it is refused as "Cipher exception".
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string plain = "password " + std::to_string(i);
        const std::string stored = EncryptValue(Connections(), m_key, plain);
        try {
            EXPECT_NE(DecryptValue(Connections(), OtherKey(), stored), plain);
        } catch (const vlt::dao::DaoCipherException& e) {
            EXPECT_STREQ(e.what(), "Cipher exception");
            ++refused;
        }
    }
    EXPECT_GE(refused, 15);
}

TEST_F(ValueCipher, AValueMovesFromOneKeyToAnother) {
    const std::string stored = EncryptValue(Connections(), m_key, "moved");
    const std::string moved = vlt::dao::ReEncryptValue(Connections(), OtherKey(), m_key, stored);
    EXPECT_EQ(DecryptValue(Connections(), OtherKey(), moved), "moved");
    // One key as both: the same plaintext under a fresh IV.
    const std::string again = vlt::dao::ReEncryptValue(Connections(), m_key, m_key, stored);
    EXPECT_NE(again, stored);
    EXPECT_EQ(DecryptValue(Connections(), m_key, again), "moved");
    // The empty stored text becomes the encrypted empty text; a value that the old key does
    // not decrypt is refused.
    const std::string empty = vlt::dao::ReEncryptValue(Connections(), OtherKey(), m_key, "");
    EXPECT_EQ(empty.size(), 44u);
    EXPECT_EQ(DecryptValue(Connections(), OtherKey(), empty), "");
    // (An IV and 14 bytes: no whole block, whatever the key.)
    EXPECT_THROW(vlt::dao::ReEncryptValue(Connections(), m_key, m_key, std::string(40, 'A')),
                 vlt::dao::DaoCipherException);
}

TEST_F(ValueCipher, DamagedStoredTexts) {
    // Shorter than the IV once decoded: a plain std::exception, nothing decrypted.
    for (const char* shortText : {"AAAA", "AAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAA="}) {
        try {
            DecryptValue(Connections(), m_key, shortText);
            ADD_FAILURE() << "no exception for " << shortText;
        } catch (const std::logic_error& e) {
            ADD_FAILURE() << "not the plain exception for " << shortText << ": " << e.what();
        } catch (const std::exception&) {
        }
    }
    // An IV and no ciphertext, a ciphertext that is no whole block, a cut value.
    const std::string stored = EncryptValue(Connections(), m_key, "cut");
    for (const std::string& damaged : {std::string(24, 'A'), std::string(28, 'A'), stored.substr(0, 32)}) {
        EXPECT_THROW(DecryptValue(Connections(), m_key, damaged), vlt::dao::DaoCipherException) << damaged;
    }
}

TEST_F(ValueCipher, EmptyStoredTextIsEmptyWithoutTouchingAConnection) {
    EXPECT_EQ(DecryptValue(ConnectionList{}, m_key, ""), "");
    boost::weak_ptr<vlt::dao::Database> gone;
    EXPECT_EQ(DecryptValue(ConnectionList{gone}, m_key, ""), "");
    // The empty text is encrypted like any other.
    const std::string stored = EncryptValue(Connections(), m_key, "");
    EXPECT_EQ(stored.size(), 44u);
    EXPECT_EQ(DecryptValue(Connections(), m_key, stored), "");
}

TEST_F(ValueCipher, TheWorkingConnectionMustBeThere) {
    boost::weak_ptr<vlt::dao::Database> gone;
    {
        auto closed = boost::make_shared<vlt::dao::Database>(*m_vault);
        gone = closed;
    }
    const std::string stored = EncryptValue(Connections(), m_key, "x");
    for (const ConnectionList& list : {ConnectionList{gone}, ConnectionList{gone, m_vault}}) {
        EXPECT_THROW(EncryptValue(list, m_key, "x"), vlt::dao::DaoAccessViolationException);
        EXPECT_THROW(DecryptValue(list, m_key, stored), vlt::dao::DaoAccessViolationException);
        EXPECT_THROW(vlt::dao::GetCryptoKey(list), vlt::dao::DaoAccessViolationException);
    }
    EXPECT_THROW(EncryptValue(ConnectionList{}, m_key, "x"), std::out_of_range);
    EXPECT_THROW(vlt::dao::GetCryptoProvider(ConnectionList{}), std::out_of_range);
}

TEST_F(ValueCipher, KeyIsTheConnectionsPageKey) {
    EXPECT_EQ(vlt::dao::GetCryptoKey(Connections()), m_vault->GetKey());
    EXPECT_EQ(vlt::dao::GetCryptoProvider(Connections()), m_vault->GetCrypto());
    EXPECT_EQ(m_key->GetData().size(), 32u);
}

}  // namespace
