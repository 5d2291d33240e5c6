// A secure memo's content on a vault connection: stored only as the value cipher's text under
// the page key, read back through it, and moved to a new key by ReEncrypt without a stamp.

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/crypto_key.h"
#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/secure_memos_database.h"
#include "dao/value_cipher.h"
#include "dao/vault_schema.h"
#include "record_database_test_support.h"

namespace {

using namespace vlt::dao;

const Guid kMemo = StringToGuid("a0000000-0000-4000-8000-000000000001");

class SecureMemoTest : public record_test::RecordDatabaseTest {
protected:
    void SetUp() override {
        RecordDatabaseTest::SetUp();
        m_db = boost::make_shared<SecureMemosDatabase>(Connections(), m_center, m_journal);
        m_memo = m_db->CreateSecureMemo("memo", RootSecureMemoGroupGuid(), kMemo);
    }

    std::string StoredContent() { return ColumnOf(*m_memory, "secure_memos", "content", kMemo); }
    void SetStoredContent(const std::string& content) {
        m_memory->Execute("UPDATE secure_memos SET content='" + content + "'");
    }

    static boost::shared_ptr<vlt::crypto::IKey> OtherKey() {
        return vlt::crypto::CreateKeyFromData(vlt::crypto::Buffer(32, 0x5A));
    }

    boost::shared_ptr<SecureMemosDatabase> m_db;
    boost::shared_ptr<ISecureMemo> m_memo;
};

TEST_F(SecureMemoTest, ContentIsStoredOnlyInItsEncryptedForm) {
    EXPECT_EQ(m_memo->GetContent(), "");
    EXPECT_EQ(StoredContent(), "");
    struct Case {
        std::string content;
        std::size_t stored;
    };
    const Case cases[] = {
        {"", 44}, {std::string(15, 's'), 44}, {"sixteen secret b", 64}, {"O'Brien's PIN is 1234 (32 bytes)", 88}};
    for (const Case& c : cases) {
        m_memo->SetContent(c.content);
        m_memo->Flush();
        const std::string stored = StoredContent();
        EXPECT_EQ(stored.size(), c.stored) << c.content;
        if (!c.content.empty()) {
            EXPECT_EQ(stored.find(c.content), std::string::npos);
        }
        EXPECT_EQ(m_memo->GetContent(), c.content);
        EXPECT_EQ(m_db->GetSecureMemo(kMemo)->GetContent(), c.content);
        EXPECT_EQ(DecryptValue(Connections(), m_memory->GetKey(), stored), c.content);
    }
    // A fresh IV each time.
    m_memo->SetContent("same");
    m_memo->Flush();
    const std::string first = StoredContent();
    m_memo->SetContent("same");
    m_memo->Flush();
    EXPECT_NE(StoredContent(), first);
    EXPECT_EQ(m_memo->GetContent(), "same");
}

TEST_F(SecureMemoTest, ContentNeedsTheWorkingConnectionEvenWhenEmpty) {
    boost::weak_ptr<Database> gone;
    {
        const auto connection = boost::make_shared<Database>(*m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
        gone = connection;
    }
    const auto memo = boost::make_shared<SecureMemoImpl>(ConnectionList{gone, m_file},
                                                         m_center->List<NotificationCenter::kSecureMemos>(), nullptr);
    EXPECT_THROW(memo->GetContent(), DaoAccessViolationException);
    EXPECT_THROW(memo->SetContent(""), DaoAccessViolationException);
    EXPECT_THROW(memo->ReEncrypt(OtherKey(), m_memory->GetKey()), DaoAccessViolationException);
}

TEST_F(SecureMemoTest, DamagedContentFailsToRead) {
    SetStoredContent("AAAAAAAAAAAAAA==");  // 10 bytes: shorter than an IV
    try {
        m_db->GetSecureMemo(kMemo)->GetContent();
        FAIL();
    } catch (const std::logic_error&) {
        FAIL() << "a plain exception was expected";
    } catch (const std::exception&) {
    }
    SetStoredContent(std::string(36, 'A'));  // an IV and 11 bytes: no whole block
    EXPECT_THROW(m_db->GetSecureMemo(kMemo)->GetContent(), DaoCipherException);
}

TEST_F(SecureMemoTest, ReEncryptMovesTheContentToTheNewKeyWithoutStamping) {
    entry_test::Recorder<ISecureMemo> sink;
    m_db->SubscribeSecureMemoEvents(&sink);
    const PosixTime stamp(boost::gregorian::date(2020, 2, 29));
    m_memo->SetContent("the secret");
    m_memo->SetModifiedTime(stamp);
    m_memo->SetSynchronized(true);
    m_memo->Flush();
    const std::string before = StoredContent();

    m_memo->ReEncrypt(OtherKey(), m_memory->GetKey());
    EXPECT_NE(StoredContent(), before);
    EXPECT_EQ(DecryptValue(Connections(), OtherKey(), StoredContent()), "the secret");
    EXPECT_EQ(m_memo->GetModifiedTime(), stamp);
    EXPECT_TRUE(m_memo->IsSynchronized());
    EXPECT_EQ(ColumnOf(*m_memory, "entries", "date_modified", kMemo), DateTimeToString(stamp));
    EXPECT_EQ(ColumnOf(*m_memory, "entries", "is_synchronized", kMemo), "1");
    EXPECT_EQ(sink.Kinds(), (std::vector<EventKind>{EventKind::Changed, EventKind::Changed}));
    m_db->UnsubscribeSecureMemoEvents(&sink);

    // An empty content becomes the encrypted empty text.
    const auto empty = m_db->CreateSecureMemo("empty", RootSecureMemoGroupGuid(), Guid{});
    empty->ReEncrypt(OtherKey(), m_memory->GetKey());
    const std::string stored = ColumnOf(*m_memory, "secure_memos", "content", empty->GetGuid());
    EXPECT_EQ(stored.size(), 44u);
    EXPECT_EQ(DecryptValue(Connections(), OtherKey(), stored), "");
}

TEST_F(SecureMemoTest, ReEncryptOfContentThatDoesNotDecryptChangesNothing) {
    SetStoredContent(std::string(36, 'A'));
    const auto memo = m_db->GetSecureMemo(kMemo);
    entry_test::Recorder<ISecureMemo> sink;
    m_db->SubscribeSecureMemoEvents(&sink);
    try {
        memo->ReEncrypt(OtherKey(), m_memory->GetKey());
        FAIL();
    } catch (const DaoCipherException& e) {
        EXPECT_STREQ(e.what(), "Cipher exception");
    }
    EXPECT_EQ(StoredContent(), std::string(36, 'A'));
    EXPECT_TRUE(sink.heard.empty());
    m_db->UnsubscribeSecureMemoEvents(&sink);
}

TEST_F(SecureMemoTest, ParentGroupReadsTheNilGuidFromAnEmptyText) {
    m_memory->Execute("UPDATE secure_memos SET parent_group=''");
    EXPECT_TRUE(m_db->GetSecureMemo(kMemo)->GetParentGroup().is_nil());
    m_memo->SetParentGroup(Guid{});
    m_memo->Flush();
    EXPECT_EQ(ColumnOf(*m_memory, "secure_memos", "parent_group", kMemo), "00000000-0000-0000-0000-000000000000");
}

}  // namespace
