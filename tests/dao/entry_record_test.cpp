// The records of the two families on real vault connections: bank-card record values kept
// encrypted under the working connection's page key, address record values kept as given.

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/buffer.h"
#include "crypto/impl/crypto_key.h"
#include "crypto/impl/crypto_providers.h"
#include "dao/addresses_database.h"
#include "dao/bank_cards_database.h"
#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "dao/value_cipher.h"
#include "entry_test_support.h"
#include "query_test_support.h"
#include "statement_trace.h"

namespace {

using namespace vlt::dao;
using entry_test::Rows;
using Table = std::vector<std::vector<std::string>>;

const std::string kCard = "10000000-0000-4000-8000-000000000001";
const std::string kRecord = "20000000-0000-4000-8000-000000000002";

class EntryRecordTest : public query_test::VaultPair {
protected:
    void SetUp() override {
        query_test::VaultPair::SetUp();
        m_cards = boost::make_shared<BankCardsDatabase>(Connections(), m_center, m_journal);
        m_addresses = boost::make_shared<AddressesDatabase>(Connections(), m_center, m_journal);
    }

    // The stored value column of the bank-card record kRecord.
    std::string StoredCardValue() {
        return Rows(*m_memory, "SELECT value FROM bank_card_records WHERE guid='" + kRecord + "'").at(0).at(0);
    }
    Table CardRecordEntryRow() {
        return Rows(*m_memory, "SELECT date_modified, is_synchronized FROM entries WHERE guid='" + kRecord + "'");
    }

    static boost::shared_ptr<vlt::crypto::IKey> RandomKey() {
        return vlt::crypto::CreateKeyFromData(vlt::crypto::GetCryptoProvider()->Random(32));
    }

    boost::shared_ptr<NotificationCenter> m_center = boost::make_shared<NotificationCenter>();
    boost::shared_ptr<Journal> m_journal = boost::make_shared<Journal>();
    boost::shared_ptr<BankCardsDatabase> m_cards;
    boost::shared_ptr<AddressesDatabase> m_addresses;
};

TEST_F(EntryRecordTest, BankCardValuesAreStoredEncryptedWithAFreshIv) {
    const auto record = m_cards->AddBankCardRecord("BankCard_#_CardNumber", "", StringToGuid(kCard),
                                                   StringToGuid(kRecord));
    // 16 IV bytes and one block of padding.
    EXPECT_EQ(StoredCardValue().size(), 44u);
    EXPECT_EQ(m_cards->GetBankCardRecord(StringToGuid(kRecord))->GetValue(), "");

    // 0 to 15 bytes: 44 characters; 16 to 31: 64; 32 to 47: 88. Never the plain text.
    for (std::size_t length = 0; length < 48; ++length) {
        const std::string value(length, static_cast<char>('a' + length % 26));
        record->SetValue(value);
        record->Flush();
        const std::string stored = StoredCardValue();
        EXPECT_EQ(stored.size(), 4 * ((16 + 16 * (length / 16 + 1) + 2) / 3)) << length;
        if (length > 2) {
            EXPECT_EQ(stored.find(value), std::string::npos) << length;
        }
        EXPECT_EQ(m_cards->GetBankCardRecord(StringToGuid(kRecord))->GetValue(), value);
    }

    // The same value twice: two different stored texts that both read back.
    record->SetValue("4111 1111 1111 1111");
    record->Flush();
    const std::string first = StoredCardValue();
    record->SetValue("4111 1111 1111 1111");
    record->Flush();
    EXPECT_NE(StoredCardValue(), first);
    EXPECT_EQ(record->GetValue(), "4111 1111 1111 1111");
    EXPECT_EQ(DecryptValue(Connections(), GetCryptoKey(Connections()), first), "4111 1111 1111 1111");
}

TEST_F(EntryRecordTest, BankCardReEncryptionMovesTheValueToTheNewKeyWithoutStamping) {
    const auto record = m_cards->AddBankCardRecord("BankCard_#_Pin", "1234", StringToGuid(kCard),
                                                   StringToGuid(kRecord));
    record->SetSynchronized(true);
    record->SetModifiedTime(boost::posix_time::ptime(boost::gregorian::date(2013, 6, 1)));
    record->Flush();
    const Table before = CardRecordEntryRow();
    const std::string oldStored = StoredCardValue();

    const auto oldKey = GetCryptoKey(Connections());
    const auto newKey = RandomKey();
    record->ReEncrypt(newKey, oldKey);

    const std::string newStored = StoredCardValue();
    EXPECT_NE(newStored, oldStored);
    EXPECT_EQ(DecryptValue(Connections(), newKey, newStored), "1234");
    EXPECT_EQ(CardRecordEntryRow(), before);
    EXPECT_TRUE(record->IsSynchronized());
    // Under the page key that did not change, the value no longer reads back.
    try {
        EXPECT_NE(record->GetValue(), "1234");
    } catch (const DaoCipherException&) {
    }

    // An empty value is stored encrypted like any other.
    const auto empty = m_cards->AddBankCardRecord("BankCard_#_Comment", "", StringToGuid(kCard), Guid{});
    const std::string emptyGuid = GuidToString(empty->GetGuid());
    m_memory->Execute("UPDATE bank_card_records SET value='' WHERE guid='" + emptyGuid + "'");
    const auto unencrypted = m_cards->GetBankCardRecord(empty->GetGuid());
    EXPECT_EQ(unencrypted->GetValue(), "");
    unencrypted->ReEncrypt(newKey, oldKey);
    const std::string reencrypted =
        Rows(*m_memory, "SELECT value FROM bank_card_records WHERE guid='" + emptyGuid + "'").at(0).at(0);
    EXPECT_EQ(reencrypted.size(), 44u);
    EXPECT_EQ(DecryptValue(Connections(), newKey, reencrypted), "");
}

TEST_F(EntryRecordTest, AFailedBankCardValueChangesNothing) {
    m_cards->AddBankCardRecord("BankCard_#_Pin", "1234", StringToGuid(kCard), StringToGuid(kRecord));
    // A stored text that decodes to fewer than the 16 bytes of an IV.
    m_memory->Execute("UPDATE bank_card_records SET value='AAAA' WHERE guid='" + kRecord + "'");
    const auto record = m_cards->GetBankCardRecord(StringToGuid(kRecord));
    EXPECT_THROW(record->GetValue(), std::exception);

    vault_test::StatementTrace trace(*m_memory);
    EXPECT_THROW(record->ReEncrypt(RandomKey(), GetCryptoKey(Connections())), std::exception);
    EXPECT_TRUE(trace.Take().empty());
    EXPECT_EQ(StoredCardValue(), "AAAA");

    // A record whose working connection is gone can neither read nor take a value; it is not
    // stamped.
    ConnectionList gone;
    {
        const auto closed = boost::make_shared<vlt::dao::Database>(*m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
        gone.push_back(closed);
    }
    const auto orphan = boost::make_shared<BankCardRecordImpl>(
        gone, m_center->List<NotificationCenter::kBankCardRecords>(), m_journal);
    orphan->SetSynchronized(true);
    EXPECT_THROW(orphan->SetValue("x"), DaoAccessViolationException);
    EXPECT_TRUE(orphan->IsSynchronized());
}

TEST_F(EntryRecordTest, AddressValuesAreStoredAsGivenAndNeverReEncrypted) {
    const std::string value = "12 O'Connell St.";
    const auto record = m_addresses->CreateAddressRecord("Address_#_Address1", value, StringToGuid(kCard),
                                                         StringToGuid(kRecord));
    EXPECT_EQ(Rows(*m_memory, "SELECT type, value, owner FROM address_records WHERE guid='" + kRecord + "'"),
              (Table{{"Address_#_Address1", value, kCard}}));

    record->SetSynchronized(true);
    vault_test::StatementTrace trace(*m_memory);
    record->ReEncrypt(RandomKey(), GetCryptoKey(Connections()));
    EXPECT_TRUE(trace.Take().empty());
    EXPECT_TRUE(record->IsSynchronized());
    EXPECT_EQ(record->GetValue(), value);

    // The setters stamp and change the object only.
    record->SetValue("other");
    EXPECT_FALSE(record->IsSynchronized());
    record->SetOwner(Guid{});
    record->SetType("Address_#_City");
    EXPECT_EQ(m_addresses->GetAddressRecord(StringToGuid(kRecord))->GetValue(), value);
    record->Flush();
    const auto stored = m_addresses->GetAddressRecord(StringToGuid(kRecord));
    EXPECT_EQ(stored->GetValue(), "other");
    EXPECT_EQ(stored->GetType(), "Address_#_City");
    EXPECT_TRUE(stored->GetOwner().is_nil());
    EXPECT_EQ(Rows(*m_memory, "SELECT owner FROM address_records WHERE guid='" + kRecord + "'"),
              (Table{{"00000000-0000-0000-0000-000000000000"}}));
}

}  // namespace
