// An identity record's value on a vault connection: plain for most types, the value cipher's
// text for the encrypted types, converted when a change of type crosses the set, moved to a
// new key by ReEncrypt; and what a failed conversion leaves behind.

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/crypto_key.h"
#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/identities_database.h"
#include "dao/identity_record_impl.h"
#include "dao/value_cipher.h"
#include "record_database_test_support.h"
#include "statement_trace.h"

namespace {

using namespace vlt::dao;

const Guid kRecord = StringToGuid("a0000000-0000-4000-8000-000000000001");
const Guid kSection = StringToGuid("5e000000-0000-4000-8000-000000000002");
const std::string kPlainType = "Identity_Person_FirstName";
const std::string kCardNumber = "Identity_CreditCard_CardNumber";
const std::string kPin = "Identity_CreditCard_Pin";

class IdentityRecordTest : public record_test::RecordDatabaseTest {
protected:
    void SetUp() override {
        RecordDatabaseTest::SetUp();
        m_db = boost::make_shared<IdentitiesDatabase>(Connections(), m_center, m_journal);
    }

    std::string StoredValue(const Guid& guid = kRecord) { return ColumnOf(*m_memory, "identity_records", "value", guid); }

    boost::shared_ptr<IIdentityRecord> Create(const std::string& type, const std::string& value) {
        return m_db->CreateIdentityRecord(type, value, kSection, kRecord);
    }

    static boost::shared_ptr<vlt::crypto::IKey> OtherKey() {
        return vlt::crypto::CreateKeyFromData(vlt::crypto::Buffer(32, 0x5A));
    }

    boost::shared_ptr<IdentitiesDatabase> m_db;
};

TEST_F(IdentityRecordTest, TheTypeDecidesWhetherTheValueIsStoredEncrypted) {
    struct Case {
        std::string type;
        bool encrypted;
    };
    const Case cases[] = {
        {kPlainType, false},
        {"Identity_Internet_SecurityAnswer", true},
        {kCardNumber, true},
        {"Identity_BankAccount_BankBranch", true},
        {"Identity_CreditCard", false},                     // a section type
        {"identity_creditcard_cardnumber", false},          // another case
        {"Identity_Internet_Password", false},
    };
    const std::string value = "O'Brien 4111-1111";
    for (const Case& c : cases) {
        m_memory->Execute("DELETE FROM entries");
        m_memory->Execute("DELETE FROM identity_records");
        const auto record = Create(c.type, value);
        EXPECT_EQ(IdentityRecordImpl::IsEncryptedType(c.type), c.encrypted) << c.type;
        EXPECT_EQ(StoredValue() != value, c.encrypted) << c.type;
        EXPECT_EQ(StoredValue().find("4111"), c.encrypted ? std::string::npos : 8u) << c.type;
        EXPECT_EQ(record->GetValue(), value) << c.type;
        EXPECT_EQ(m_db->GetIdentityRecord(kRecord)->GetValue(), value) << c.type;
    }
    // The empty value of an encrypted type is encrypted too; a stored empty text reads empty.
    m_memory->Execute("DELETE FROM entries");
    m_memory->Execute("DELETE FROM identity_records");
    const auto record = Create(kPin, "");
    EXPECT_EQ(StoredValue().size(), 44u);
    EXPECT_EQ(record->GetValue(), "");
    m_memory->Execute("UPDATE identity_records SET value=''");
    EXPECT_EQ(m_db->GetIdentityRecord(kRecord)->GetValue(), "");
}

TEST_F(IdentityRecordTest, AChangeOfTypeAcrossTheSetConvertsTheValue) {
    const auto record = Create(kPlainType, "4111111111111111");
    record->SetType(kCardNumber);
    record->Flush();
    const std::string encrypted = StoredValue();
    EXPECT_EQ(encrypted.size(), 64u);
    EXPECT_EQ(record->GetValue(), "4111111111111111");
    // Within the set: the stored text stays.
    record->SetType(kPin);
    record->Flush();
    EXPECT_EQ(StoredValue(), encrypted);
    // Back to a plain type: the plain text again.
    record->SetType(kPlainType);
    record->Flush();
    EXPECT_EQ(StoredValue(), "4111111111111111");
    // The same type again converts nothing but stamps.
    record->SetSynchronized(true);
    record->SetType(kPlainType);
    EXPECT_FALSE(record->IsSynchronized());
    EXPECT_EQ(record->GetValue(), "4111111111111111");

    // An empty value is never converted.
    const auto empty = m_db->CreateIdentityRecord(kPlainType, "", kSection, Guid{});
    empty->SetType(kCardNumber);
    empty->Flush();
    EXPECT_EQ(StoredValue(empty->GetGuid()), "");
    EXPECT_EQ(empty->GetValue(), "");
}

TEST_F(IdentityRecordTest, AFailedConversionLeavesTypeAndValueAsTheyWere) {
    // A stored value of an encrypted type that does not decrypt.
    const auto created = Create(kCardNumber, "x");
    m_memory->Execute("UPDATE identity_records SET value='" + std::string(36, 'A') + "'");
    const auto record = m_db->GetIdentityRecord(kRecord);
    EXPECT_THROW(record->SetType(kPlainType), DaoCipherException);
    EXPECT_EQ(record->GetType(), kCardNumber);
    EXPECT_THROW(record->GetValue(), DaoCipherException);
    record->Flush();
    EXPECT_EQ(StoredValue(), std::string(36, 'A'));

    // Without its working connection a record of an encrypted type takes no value: the
    // plain text is never held in its place.
    boost::weak_ptr<Database> gone;
    {
        const auto connection = boost::make_shared<Database>(*m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
        gone = connection;
    }
    const auto orphan = boost::make_shared<IdentityRecordImpl>(
        ConnectionList{gone}, m_center->List<NotificationCenter::kIdentityRecords>(), nullptr);
    orphan->SetType(kPlainType);
    orphan->SetValue("plain works without a connection");
    EXPECT_EQ(orphan->GetValue(), "plain works without a connection");
    EXPECT_THROW(orphan->SetType(kCardNumber), DaoAccessViolationException);
    EXPECT_EQ(orphan->GetType(), kPlainType);
    const auto secret = boost::make_shared<IdentityRecordImpl>(
        ConnectionList{gone}, m_center->List<NotificationCenter::kIdentityRecords>(), nullptr);
    secret->SetType(kCardNumber);
    EXPECT_THROW(secret->SetValue("4111"), DaoAccessViolationException);
    EXPECT_THROW(secret->GetValue(), DaoAccessViolationException);
    EXPECT_EQ(secret->GetEntryRow().date_modified.empty(), false);  // the type was set
    EXPECT_EQ(secret->GetRow().value, "");
}

TEST_F(IdentityRecordTest, ReEncryptMovesOnlyEncryptedValuesAndDoesNotStamp) {
    entry_test::Recorder<IIdentityRecord> sink;
    m_db->SubscribeIdentityRecordEvents(&sink);
    const PosixTime stamp(boost::gregorian::date(2020, 2, 29));
    struct Case {
        std::string type;
        std::string value;
    };
    for (const Case& c : {Case{kPlainType, "plain"}, Case{kCardNumber, "4111"}, Case{kPin, ""}}) {
        m_memory->Execute("DELETE FROM entries");
        m_memory->Execute("DELETE FROM identity_records");
        const auto record = Create(c.type, c.value);
        record->SetModifiedTime(stamp);
        record->SetSynchronized(true);
        record->Flush();
        sink.heard.clear();
        const std::string before = StoredValue();

        vault_test::StatementTrace trace(*m_memory);
        record->ReEncrypt(OtherKey(), m_memory->GetKey());
        if (!IdentityRecordImpl::IsEncryptedType(c.type)) {
            EXPECT_TRUE(trace.Statements().empty());
            EXPECT_TRUE(sink.heard.empty());
            EXPECT_EQ(StoredValue(), before);
            continue;
        }
        EXPECT_EQ(trace.Statements().size(), 2u) << c.type;  // the entries row and the record row
        EXPECT_EQ(sink.Kinds(), std::vector<EventKind>{EventKind::Changed});
        EXPECT_EQ(StoredValue().size(), 44u);
        EXPECT_EQ(DecryptValue(Connections(), OtherKey(), StoredValue()), c.value);
        EXPECT_EQ(ColumnOf(*m_memory, "entries", "date_modified", kRecord), DateTimeToString(stamp));
        EXPECT_EQ(ColumnOf(*m_memory, "entries", "is_synchronized", kRecord), "1");
    }

    // A value that the old key does not decrypt: nothing changes.
    m_memory->Execute("UPDATE identity_records SET value='" + std::string(36, 'A') + "'");
    const auto damaged = m_db->GetIdentityRecord(kRecord);
    sink.heard.clear();
    EXPECT_THROW(damaged->ReEncrypt(OtherKey(), m_memory->GetKey()), DaoCipherException);
    EXPECT_EQ(StoredValue(), std::string(36, 'A'));
    EXPECT_TRUE(sink.heard.empty());
    m_db->UnsubscribeIdentityRecordEvents(&sink);
}

TEST_F(IdentityRecordTest, RowsAndTheirStatements) {
    vault_test::StatementTrace trace(*m_memory);
    const auto record = m_db->CreateIdentityRecord(kPlainType, "it's", Guid{}, kRecord);
    const std::string a = GuidToString(kRecord);
    const std::string nil = GuidToString(Guid{});
    EXPECT_EQ(trace.Take().at(1), "INSERT INTO identity_records(guid,type,value,identity_section) VALUES ('" + a +
                                      "','" + kPlainType + "','it''s','" + nil + "')");
    EXPECT_TRUE(record->GetIdentitySection().is_nil());
    record->SetIdentitySection(kSection);
    record->Flush();
    EXPECT_EQ(trace.Take().at(1), "UPDATE identity_records SET guid='" + a + "',type='" + kPlainType +
                                      "',value='it''s',identity_section='" + GuidToString(kSection) +
                                      "' WHERE (identity_records.guid=='" + a + "')");
    m_memory->Execute("UPDATE identity_records SET identity_section=''");
    EXPECT_TRUE(m_db->GetIdentityRecord(kRecord)->GetIdentitySection().is_nil());
    trace.Take();
    record->Delete();
    EXPECT_EQ(trace.Take().at(1), "DELETE FROM identity_records WHERE (identity_records.guid=='" + a + "')");
    EXPECT_EQ(m_journal->GetRecords(Journal::kRemoval, "entries"), std::vector<Guid>{kRecord});
    EXPECT_EQ(m_journal->GetRecords(Journal::kRemoval, "identity_records"), std::vector<Guid>{kRecord});
}

}  // namespace
