// Cloning an entry into another data-access object's databases: every row carried as held,
// created the first time and flushed over the same rows the next, events on the target's
// list, and failures other than a taken GUID passed on.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/accounts_database.h"
#include "dao/column_text.h"
#include "dao/iaccount.h"
#include "dao/ilogin.h"
#include "dao/in_memory_database_impl.h"
#include "dao/iweb_account.h"
#include "dao/journal.h"
#include "dao/login_impl.h"
#include "dao/notification_center.h"
#include "dao/web_account_impl.h"
#include "entry_test_support.h"
#include "record_database_test_support.h"

namespace {

using boost::shared_ptr;
using vlt::dao::AccountsDatabase;
using vlt::dao::EventKind;
using vlt::dao::Guid;
using vlt::dao::GuidToString;
using vlt::dao::InMemoryDatabaseImpl;
using vlt::dao::NotificationCenter;
using vlt::dao::StringToGuid;
using record_test::Table;

const Guid kAccount = StringToGuid("a1000000-0000-4000-8000-000000000001");
const Guid kLogin = StringToGuid("b2000000-0000-4000-8000-000000000002");
const Guid kGroup = StringToGuid("c3000000-0000-4000-8000-000000000003");

// The accounts database of a working connection (with the fixture's center and journal) as
// the source, and that of the vault file as the target, with a center of its own.
class EntityCloningTest : public record_test::RecordDatabaseTest {
protected:
    void SetUp() override {
        RecordDatabaseTest::SetUp();
        m_source = boost::make_shared<AccountsDatabase>(vlt::dao::ConnectionList{m_memory}, m_center, m_journal);
        m_target = boost::make_shared<AccountsDatabase>(vlt::dao::ConnectionList{m_file}, m_targetCenter,
                                                        shared_ptr<vlt::dao::Journal>());
    }

    // The rows of guid in each table are the same on the working connection and the file,
    // one row each.
    void ExpectSameRows(const Guid& guid, const std::vector<std::string>& tables) {
        for (const std::string& table : tables) {
            SCOPED_TRACE(table);
            const Table rows = RowsOf(*m_memory, table, guid);
            EXPECT_EQ(rows.size(), 1u);
            EXPECT_EQ(RowsOf(*m_file, table, guid), rows);
        }
    }

    shared_ptr<NotificationCenter> m_targetCenter = boost::make_shared<NotificationCenter>();
    shared_ptr<AccountsDatabase> m_source;
    shared_ptr<AccountsDatabase> m_target;
};

TEST_F(EntityCloningTest, AWebAccountIsCreatedWithAllItsRowsAndFlushedOverThemTheNextTime) {
    entry_test::Recorder<vlt::dao::IWebAccount> heard;
    m_targetCenter->List<NotificationCenter::kWebAccounts>()->Subscribe(&heard, nullptr, false);

    const shared_ptr<vlt::dao::IWebAccount> account = m_source->CreateWebAccount("site", kGroup, kAccount);
    // A URL with a folder and three domain levels: the other url_parts columns stay empty.
    account->SetUrl("https://mail.example.org/inbox/today.html");
    account->SetUrlApplyType(vlt::dao::UrlApplyType::DomainLevel3);
    account->SetComment("it's mine");
    account->SetFavorite(true);
    account->SetDeleted(true);
    account->SetSynchronized(true);
    account->Flush();
    const std::string modified = RowsOf(*m_memory, "entries", kAccount)[0][2];

    const auto clone = [&] {
        const shared_ptr<vlt::dao::WebAccountImpl> source =
            boost::dynamic_pointer_cast<vlt::dao::WebAccountImpl>(m_source->GetWebAccount(kAccount));
        ASSERT_NE(source, nullptr);
        const shared_ptr<vlt::dao::IWebAccount> copy = InMemoryDatabaseImpl::CloneEntry(
            *m_target, *source, m_targetCenter->List<NotificationCenter::kWebAccounts>());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetGuid(), kAccount);
    };
    const std::vector<std::string> tables{"entries", "accounts", "web_sites", "url_parts"};

    clone();
    ExpectSameRows(kAccount, tables);
    // Dates and marks as the source holds them: nothing is stamped on the way.
    EXPECT_EQ(RowsOf(*m_file, "entries", kAccount),
              (Table{{GuidToString(kAccount), "accounts", modified, RowsOf(*m_memory, "entries", kAccount)[0][3], "1",
                      "1"}}));
    EXPECT_EQ(heard.Kinds(), std::vector<EventKind>{EventKind::Added});

    // The target holds the GUID now: the second clone writes over the same rows.
    account->SetName("renamed");
    account->SetUrl("https://example.org/");
    account->Flush();
    clone();
    ExpectSameRows(kAccount, tables);
    EXPECT_EQ(RowsOf(*m_file, "accounts", kAccount)[0][1], "renamed");
    EXPECT_EQ(heard.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Changed}));
    EXPECT_EQ(heard.heard.back().entity->GetUrl(), "https://example.org/");
    m_targetCenter->List<NotificationCenter::kWebAccounts>()->UnsubscribeAll(&heard);
}

TEST_F(EntityCloningTest, ALoginPasswordTravelsInItsStoredForm) {
    const shared_ptr<vlt::dao::ILogin> login = m_source->CreateLogin("me", kLogin);
    login->SetPassword("correct horse");
    login->Flush();
    const shared_ptr<vlt::dao::LoginImpl> source =
        boost::dynamic_pointer_cast<vlt::dao::LoginImpl>(m_source->GetLogin(kLogin));
    ASSERT_NE(source, nullptr);

    InMemoryDatabaseImpl::CloneEntry(*m_target, *source, m_targetCenter->List<NotificationCenter::kLogins>());
    ExpectSameRows(kLogin, {"entries", "logins"});
    EXPECT_NE(RowsOf(*m_file, "logins", kLogin)[0][2], "correct horse");
    // The working connection has the file's key, so the target reads the password.
    EXPECT_EQ(m_target->GetLogin(kLogin)->GetPassword(), "correct horse");
}

// Only a taken GUID (code 19) turns Create into Flush; any other failure reaches the caller
// with its code, and nothing is announced.
TEST_F(EntityCloningTest, OtherStorageFailuresOfCreatePassOnWithTheirCode) {
    entry_test::Recorder<vlt::dao::ILogin> heard;
    m_targetCenter->List<NotificationCenter::kLogins>()->Subscribe(&heard, nullptr, false);
    m_source->CreateLogin("me", kLogin);
    const shared_ptr<vlt::dao::LoginImpl> source =
        boost::dynamic_pointer_cast<vlt::dao::LoginImpl>(m_source->GetLogin(kLogin));
    ASSERT_NE(source, nullptr);
    m_file->Execute("DROP TABLE logins");

    try {
        InMemoryDatabaseImpl::CloneEntry(*m_target, *source, m_targetCenter->List<NotificationCenter::kLogins>());
        ADD_FAILURE() << "cloned";
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), 1);
    }
    EXPECT_TRUE(heard.heard.empty());
    m_targetCenter->List<NotificationCenter::kLogins>()->UnsubscribeAll(&heard);
}

}  // namespace
