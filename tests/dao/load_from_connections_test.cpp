// The load of an entry by GUID over the connection list of a real working copy in front of
// the vault file, for a kind with several rows (web accounts) and one with a single kind row
// (secure memos): a row only the file holds is brought into the working copy once, an
// unknown GUID writes nothing, and once the working copy is gone its entries and its list
// report "Access violation".

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/database.h"
#include "dao/database_impl.h"
#include "dao/idao.h"
#include "dao/in_memory_database_impl.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "dao/secure_memo_impl.h"
#include "dao/vault_schema.h"
#include "dao/web_account_impl.h"
#include "dao_test_support.h"
#include "entry_test_support.h"
#include "statement_trace.h"
#include "vault_test_support.h"

namespace {

using boost::shared_ptr;
using entry_test::RowsOf;
using vlt::dao::Database;
using vlt::dao::Guid;
using vlt::dao::GuidToString;
using vlt::dao::InMemoryDatabaseImpl;
using vlt::dao::NotificationCenter;
using vlt::dao::StringToGuid;

struct WebAccountKind {
    using Impl = vlt::dao::WebAccountImpl;
    static constexpr std::size_t kList = NotificationCenter::kWebAccounts;
    static std::vector<std::string> Tables() { return {"entries", "accounts", "web_sites", "url_parts"}; }
    static void Store(vlt::dao::IDao& dao, const Guid& guid) {
        const shared_ptr<vlt::dao::IWebAccount> account =
            dao.GetAccountsDatabase()->CreateWebAccount("mail", vlt::dao::RootWebAccountGroupGuid(), guid);
        account->SetUrl("https://mail.example.com/inbox");
        account->Flush();
    }
};

struct SecureMemoKind {
    using Impl = vlt::dao::SecureMemoImpl;
    static constexpr std::size_t kList = NotificationCenter::kSecureMemos;
    static std::vector<std::string> Tables() { return {"entries", "secure_memos"}; }
    static void Store(vlt::dao::IDao& dao, const Guid& guid) {
        dao.GetSecureMemosDatabase()->CreateSecureMemo("memo", vlt::dao::RootSecureMemoGroupGuid(), guid);
    }
};

template <typename Kind>
class LoadFromConnectionsTest : public ::testing::Test {
protected:
    using Impl = typename Kind::Impl;

    void SetUp() override {
        m_dao = dao_test::OpenDao(m_folder.File("vault.db"), "pw");
        m_file = boost::dynamic_pointer_cast<vlt::dao::DatabaseImpl>(m_dao)->GetConnection();
        Kind::Store(*m_dao, kStored);
        m_copy = boost::dynamic_pointer_cast<InMemoryDatabaseImpl>(m_dao->CreateInMemoryDatabase());
        ASSERT_NE(m_copy, nullptr);
        m_memory = m_copy->GetConnection();
    }

    // An empty entry of the kind as the working copy's kind database makes it.
    shared_ptr<Impl> MakeEntry() const {
        return boost::make_shared<Impl>(m_copy->GetConnections(),
                                        m_copy->GetNotificationCenter()->template List<Kind::kList>(),
                                        m_copy->GetJournal());
    }

    // Whether every statement is a SELECT.
    static bool OnlyReads(const std::vector<std::string>& statements) {
        return std::all_of(statements.begin(), statements.end(),
                           [](const std::string& sql) { return sql.rfind("SELECT ", 0) == 0; });
    }

    const Guid kStored = StringToGuid("5a000000-0000-4000-8000-000000000001");
    const Guid kUnknown = StringToGuid("5b000000-0000-4000-8000-000000000002");

    vault_test::TempFolder m_folder;
    shared_ptr<vlt::dao::IDao> m_dao;
    shared_ptr<Database> m_file;
    shared_ptr<InMemoryDatabaseImpl> m_copy;
    shared_ptr<Database> m_memory;
};

using Kinds = ::testing::Types<WebAccountKind, SecureMemoKind>;
TYPED_TEST_SUITE(LoadFromConnectionsTest, Kinds);

TYPED_TEST(LoadFromConnectionsTest, ARowOnlyTheFileHoldsIsBroughtInOnce) {
    using Impl = typename TestFixture::Impl;
    const Guid& guid = this->kStored;
    for (const std::string& table : TypeParam::Tables()) {
        ASSERT_EQ(RowsOf(*this->m_file, table, guid).size(), 1u) << table;
        ASSERT_TRUE(RowsOf(*this->m_memory, table, guid).empty()) << table;
    }

    // (The new working copy brought in the root groups from the file.)
    std::set<std::string> copied = this->m_copy->GetJournal()->GetCopiedGuids();
    ASSERT_EQ(copied.count(GuidToString(guid)), 0u);

    const shared_ptr<Impl> entry = this->MakeEntry();
    ASSERT_TRUE(Impl::LoadFromConnections(*entry, guid));
    EXPECT_EQ(entry->GetGuid(), guid);
    copied.insert(GuidToString(guid));
    for (const std::string& table : TypeParam::Tables()) {
        EXPECT_EQ(RowsOf(*this->m_memory, table, guid), RowsOf(*this->m_file, table, guid)) << table;
    }
    EXPECT_EQ(this->m_copy->GetJournal()->GetCopiedGuids(), copied);

    // The working copy holds the rows now: the second load reads them there alone.
    vault_test::StatementTrace memoryTrace(*this->m_memory);
    vault_test::StatementTrace fileTrace(*this->m_file);
    const shared_ptr<Impl> again = this->MakeEntry();
    ASSERT_TRUE(Impl::LoadFromConnections(*again, guid));
    EXPECT_EQ(again->GetEntryRow().date_modified, entry->GetEntryRow().date_modified);
    EXPECT_FALSE(memoryTrace.Statements().empty());
    EXPECT_TRUE(this->OnlyReads(memoryTrace.Statements()));
    EXPECT_TRUE(fileTrace.Statements().empty());
    for (const std::string& table : TypeParam::Tables()) {
        EXPECT_EQ(RowsOf(*this->m_memory, table, guid).size(), 1u) << table;
    }
    EXPECT_EQ(this->m_copy->GetJournal()->GetCopiedGuids(), copied);
}

TYPED_TEST(LoadFromConnectionsTest, AnUnknownGuidIsNotFoundAndWritesNothing) {
    using Impl = typename TestFixture::Impl;
    const std::set<std::string> copied = this->m_copy->GetJournal()->GetCopiedGuids();
    vault_test::StatementTrace memoryTrace(*this->m_memory);
    vault_test::StatementTrace fileTrace(*this->m_file);

    EXPECT_FALSE(Impl::LoadFromConnections(*this->MakeEntry(), this->kUnknown));
    // Both connections were asked, neither written.
    EXPECT_FALSE(memoryTrace.Statements().empty());
    EXPECT_FALSE(fileTrace.Statements().empty());
    EXPECT_TRUE(this->OnlyReads(memoryTrace.Statements()));
    EXPECT_TRUE(this->OnlyReads(fileTrace.Statements()));
    EXPECT_EQ(this->m_copy->GetJournal()->GetCopiedGuids(), copied);
}

TYPED_TEST(LoadFromConnectionsTest, OnceTheWorkingCopyIsGoneItsEntriesAndListAreAccessViolations) {
    using Impl = typename TestFixture::Impl;
    const shared_ptr<Impl> entry = this->MakeEntry();
    ASSERT_TRUE(Impl::LoadFromConnections(*entry, this->kStored));
    const vlt::dao::ConnectionList connections = this->m_copy->GetConnections();
    const auto list = this->m_copy->GetNotificationCenter()->template List<TypeParam::kList>();
    const shared_ptr<vlt::dao::Journal> journal = this->m_copy->GetJournal();
    this->m_memory.reset();
    this->m_copy.reset();

    const auto expectAccessViolation = [](const char* what, const auto& operation) {
        try {
            operation();
            ADD_FAILURE() << what << ": no exception";
        } catch (const vlt::dao::DaoAccessViolationException& e) {
            EXPECT_STREQ(e.what(), "Access violation") << what;
        }
    };
    expectAccessViolation("a later load", [&] {
        Impl::LoadFromConnections(*boost::make_shared<Impl>(connections, list, journal), this->kStored);
    });
    expectAccessViolation("Flush", [&] { entry->Flush(); });
    expectAccessViolation("GetKeyValues", [&] { entry->GetKeyValues(); });
    expectAccessViolation("LockConnection", [&] { Database::LockConnection(connections); });
    // The file is still there for its own data-access object.
    EXPECT_EQ(RowsOf(*this->m_file, "entries", this->kStored).size(), 1u);
}

}  // namespace
