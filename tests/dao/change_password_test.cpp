// The change of password of the file data-access object: the file and every encrypted
// record value move to the new key together, or nothing changes.

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dao/base64.h"
#include "dao/base_database_impl.h"
#include "dao/dao_exceptions.h"
#include "dao/guid.h"
#include "dao/iaccounts_database.h"
#include "dao/ibank_cards_database.h"
#include "dao/ientry_record.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity.h"
#include "dao/iidentity_record.h"
#include "dao/iidentity_section.h"
#include "dao/ilogin.h"
#include "dao/isecure_memo.h"
#include "dao/isecure_memos_database.h"
#include "dao_test_support.h"
#include "vault_test_support.h"

namespace {

using boost::shared_ptr;
using vlt::dao::Guid;
using vlt::dao::IDao;

// One stored value of the vault: where it lies and how the record database reads it.
struct Value {
    std::string name;
    std::string table;
    std::string column;
    Guid guid;
    std::string plain;
    bool encrypted;
    std::function<std::string(IDao&, const Guid&)> read;
};

class ChangePasswordTest : public ::testing::Test {
protected:
    ChangePasswordTest() {
        const auto accounts = m_dao->GetAccountsDatabase();
        const auto login = accounts->CreateLogin("user", {});
        login->SetPassword("login secret");
        login->Flush();
        Add({"login password", "logins", "password", login->GetGuid(), "login secret", true,
             [](IDao& dao, const Guid& guid) { return dao.GetAccountsDatabase()->GetLogin(guid)->GetPassword(); }});

        const auto memos = m_dao->GetSecureMemosDatabase();
        for (const bool deleted : {false, true}) {
            const auto memo = memos->CreateSecureMemo("memo", {}, {});
            memo->SetContent(deleted ? "content of a deleted memo" : "memo content");
            memo->SetDeleted(deleted);
            memo->Flush();
            Add({deleted ? "deleted memo content" : "memo content", "secure_memos", "content", memo->GetGuid(),
                 deleted ? "content of a deleted memo" : "memo content", true, [](IDao& dao, const Guid& guid) {
                     return dao.GetSecureMemosDatabase()->GetSecureMemo(guid)->GetContent();
                 }});
        }

        const auto identities = m_dao->GetIdentitiesDatabase();
        const Guid identity = identities->CreateIdentity("identity", {})->GetGuid();
        const Guid section = identities->CreateIdentitySection("Identity_CreditCard", "card", identity, {})->GetGuid();
        const auto readRecord = [](IDao& dao, const Guid& guid) {
            return dao.GetIdentitiesDatabase()->GetIdentityRecord(guid)->GetValue();
        };
        Add({"card number record", "identity_records", "value",
             identities->CreateIdentityRecord("Identity_CreditCard_CardNumber", "4111 1111", section, {})->GetGuid(),
             "4111 1111", true, readRecord});
        Add({"first name record", "identity_records", "value",
             identities->CreateIdentityRecord("Identity_Person_FirstName", "Ann", section, {})->GetGuid(), "Ann",
             false, readRecord});

        const auto bankCards = m_dao->GetBankCardsDatabase();
        const Guid card = bankCards->AddBankCard("card", {}, {})->GetGuid();
        Add({"bank card pin", "bank_card_records", "value",
             bankCards->AddBankCardRecord("BankCard_#_Pin", "9876", card, {})->GetGuid(), "9876", true,
             [](IDao& dao, const Guid& guid) { return dao.GetBankCardsDatabase()->GetBankCardRecord(guid)->GetValue(); }});
    }

    std::string Path() const { return m_folder.File("vault.db"); }

    // The stored text of a value, as the file holds it.
    std::string Stored(vlt::dao::Database& connection, const Value& value) {
        const std::vector<std::string> rows = vault_test::Column(
            connection, "SELECT " + value.column + " FROM " + value.table + " WHERE guid='" +
                            vlt::dao::GuidToString(value.guid) + "'");
        return rows.empty() ? "<none>" : rows.front();
    }
    std::vector<std::string> StoredAll(vlt::dao::Database& connection) {
        std::vector<std::string> stored;
        for (const Value& value : m_values) stored.push_back(Stored(connection, value));
        return stored;
    }
    void ExpectEveryValueReads(IDao& dao) {
        for (const Value& value : m_values) EXPECT_EQ(value.read(dao, value.guid), value.plain) << value.name;
    }
    // The vault opens with password and not with other.
    void ExpectOpensOnlyWith(const std::string& password, const std::string& other) {
        EXPECT_THROW(dao_test::OpenDao(Path(), other), vlt::dao::DaoPasswordException);
        const shared_ptr<IDao> reopened = dao_test::OpenDao(Path(), password);
        ExpectEveryValueReads(*reopened);
    }

    vault_test::TempFolder m_folder;
    shared_ptr<IDao> m_dao = dao_test::OpenDao(Path(), "old");
    vlt::dao::Database& m_connection =
        *boost::dynamic_pointer_cast<vlt::dao::BaseDatabaseImpl<IDao>>(m_dao)->GetConnection();
    std::vector<Value> m_values;

private:
    void Add(Value value) { m_values.push_back(std::move(value)); }
};

TEST_F(ChangePasswordTest, MovesTheFileAndEveryEncryptedValueToTheNewKey) {
    shared_ptr<IDao> second = m_dao->CreateConnection();
    const std::vector<std::string> before = StoredAll(m_connection);

    m_dao->ChangePassword(vault_test::Secret("new"));

    const std::vector<std::string> after = StoredAll(m_connection);
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i].encrypted) {
            EXPECT_NE(after[i], before[i]) << m_values[i].name << " is re-encrypted";
        } else {
            EXPECT_EQ(after[i], before[i]) << m_values[i].name << " is left alone";
        }
    }
    ExpectEveryValueReads(*m_dao);
    ExpectEveryValueReads(*second);
    second.reset();
    m_dao.reset();
    ExpectOpensOnlyWith("new", "old");
}

TEST_F(ChangePasswordTest, NoEntityEventIsDelivered) {
    dao_test::EntitySink<vlt::dao::ISecureMemo> memoEvents;
    dao_test::EntitySink<vlt::dao::ILogin> loginEvents;
    dao_test::DataChangedSink changes;
    m_dao->GetSecureMemosDatabase()->SubscribeSecureMemoEvents(&memoEvents);
    m_dao->GetAccountsDatabase()->SubscribeLoginEvents(&loginEvents);
    m_dao->SubscribeDataChanged(&changes);

    m_dao->ChangePassword(vault_test::Secret("new"));

    EXPECT_TRUE(memoEvents.m_heard.empty());
    EXPECT_TRUE(loginEvents.m_heard.empty());
    EXPECT_EQ(changes.m_heard, (std::vector<std::string>{"begin"}));
    m_dao->GetSecureMemosDatabase()->UnsubscribeSecureMemoEvents(&memoEvents);
    m_dao->GetAccountsDatabase()->UnsubscribeLoginEvents(&loginEvents);
    m_dao->UnsubscribeDataChanged(&changes);
}

TEST(ChangePasswordOfEmptyVaultTest, RekeysTheFile) {
    vault_test::TempFolder folder;
    const std::string path = folder.File("vault.db");
    dao_test::OpenDao(path, "old")->ChangePassword(vault_test::Secret("new"));
    EXPECT_THROW(dao_test::OpenDao(path, "old"), vlt::dao::DaoPasswordException);
    EXPECT_NE(dao_test::OpenDao(path, "new")->GetSecureMemosDatabase()->GetRootSecureMemoGroup(), nullptr);
}

// A value that does not decrypt stops the change before the file is touched: every value,
// those re-encrypted before it included, keeps its stored text, and the old password opens.
TEST_F(ChangePasswordTest, ValueThatDoesNotDecryptChangesNothing) {
    // An IV and 17 bytes: no whole cipher block, so it never decrypts.
    const std::vector<unsigned char> broken(33, 0x41);
    const Value& lastMemo = m_values[2];
    ASSERT_EQ(lastMemo.table, "secure_memos");
    m_connection.Execute("UPDATE secure_memos SET content='" + vlt::dao::EncodeBase64(broken) + "' WHERE guid='" +
                         vlt::dao::GuidToString(lastMemo.guid) + "'");
    m_values.erase(m_values.begin() + 2);
    const std::vector<std::string> before = StoredAll(m_connection);

    EXPECT_THROW(m_dao->ChangePassword(vault_test::Secret("new")), vlt::dao::DaoCipherException);

    EXPECT_EQ(StoredAll(m_connection), before);
    ExpectEveryValueReads(*m_dao);
    m_dao.reset();
    ExpectOpensOnlyWith("old", "new");
}

// Writes refused under another data-access object's exclusive lock stop the change too.
TEST_F(ChangePasswordTest, WriteRefusedUnderAnotherLockChangesNothing) {
    const shared_ptr<IDao> holder = m_dao->CreateConnection();
    ASSERT_TRUE(holder->TryLock());
    const std::vector<std::string> before = StoredAll(m_connection);

    EXPECT_THROW(m_dao->ChangePassword(vault_test::Secret("new")), vlt::dao::DaoExclusiveLockException);

    EXPECT_EQ(StoredAll(m_connection), before);
    ASSERT_TRUE(holder->Unlock());
    ExpectOpensOnlyWith("old", "new");
}

// A re-key that fails after the values moved (here: the new side file cannot be written,
// because a folder stands where it goes) moves the values back under the old key.
TEST_F(ChangePasswordTest, FailedRekeyMovesTheValuesBack) {
    const std::string blocker = Path() + "-crypto-new";
    ASSERT_EQ(::mkdir(blocker.c_str(), 0700), 0);
    vault_test::WriteAll(blocker + "/keep", "x");

    EXPECT_ANY_THROW(m_dao->ChangePassword(vault_test::Secret("new")));

    ExpectEveryValueReads(*m_dao);
    ::unlink((blocker + "/keep").c_str());
    ::rmdir(blocker.c_str());
    m_dao.reset();
    ExpectOpensOnlyWith("old", "new");
}

}  // namespace
