// The account group entries of both account types: the three rows they store, their
// setters, the listings of their child accounts and child groups over the connection list,
// and Delete, which leaves the children alone.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "account_entries_test_support.h"
#include "crypto/impl/sqlite3_exception.h"
#include "dao/account_group_impl.h"
#include "dao/vault_schema.h"
#include "dao/web_account_impl.h"
#include "statement_trace.h"

namespace {

using namespace account_test;
using vlt::dao::AppAccountGroupImpl;
using vlt::dao::EventKind;
using vlt::dao::Guid;
using vlt::dao::IAppAccountGroup;
using vlt::dao::IWebAccountGroup;
using vlt::dao::WebAccountGroupImpl;
using Rows = std::vector<std::vector<std::string>>;

class AccountGroup : public AccountEntries {
protected:
    boost::shared_ptr<IWebAccountGroup> NewWebGroup(const std::string& guid, const std::string& parent,
                                                    const vlt::dao::ConnectionList& connections) {
        return WebAccountGroupImpl::CreateAccountGroupEntry(connections, m_journal, G(parent), "Work", G(guid),
                                                            m_center.List<NotificationCenter::kWebAccountGroups>());
    }
    boost::shared_ptr<IAppAccountGroup> NewAppGroup(const std::string& guid, const std::string& parent,
                                                    const vlt::dao::ConnectionList& connections) {
        return AppAccountGroupImpl::CreateAccountGroupEntry(connections, m_journal, G(parent), "Tools", G(guid),
                                                            m_center.List<NotificationCenter::kAppAccountGroups>());
    }
    boost::shared_ptr<AppAccountGroupImpl> EmptyAppGroup() {
        return boost::make_shared<AppAccountGroupImpl>(
            Connections(), m_center.List<NotificationCenter::kAppAccountGroups>(), m_journal);
    }
};

TEST_F(AccountGroup, CreateStoresTheThreeRowsOfEachTypeAndPostsOneAdded) {
    entry_test::Recorder<IWebAccountGroup> webHeard;
    entry_test::Recorder<IAppAccountGroup> appHeard;
    ListHeardBy<NotificationCenter::kWebAccountGroups>(webHeard);
    ListHeardBy<NotificationCenter::kAppAccountGroups>(appHeard);

    const boost::shared_ptr<IWebAccountGroup> web = NewWebGroup("", kParent, Connections());
    const boost::shared_ptr<IAppAccountGroup> app = NewAppGroup(kGuidB, kParent, Connections());
    const Guid guid = web->GetGuid();
    EXPECT_EQ(guid.data[6] & 0xF0, 0x40);
    EXPECT_EQ(guid.data[8] & 0xC0, 0x80);
    const std::string webGuid = vlt::dao::GuidToString(guid);

    EXPECT_EQ(RowsOf(*m_memory, "entries", webGuid),
              (Rows{{webGuid, "groups", vlt::dao::DateTimeToString(web->GetModifiedTime()), "", "0", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "groups", webGuid), (Rows{{webGuid, "accounts", "Work", "", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "account_groups", webGuid), (Rows{{webGuid, kParent, "1"}}));
    EXPECT_EQ(RowsOf(*m_memory, "groups", kGuidB), (Rows{{kGuidB, "accounts", "Tools", "", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "account_groups", kGuidB), (Rows{{kGuidB, kParent, "0"}}));

    EXPECT_EQ(web->GetAccountType(), 1);
    EXPECT_EQ(app->GetAccountType(), 0);
    EXPECT_EQ(web->GetName(), "Work");
    EXPECT_EQ(web->GetParentGroup(), G(kParent));
    EXPECT_FALSE(app->IsSynchronized());

    ASSERT_EQ(webHeard.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(webHeard.heard[0].entity, web);
    ASSERT_EQ(appHeard.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(appHeard.heard[0].entity, app);
}

TEST_F(AccountGroup, ATakenGuidFailsWithCode19AndLeavesTheStoredGroup) {
    NewAppGroup(kGuidA, kParent, Connections());
    entry_test::Recorder<IAppAccountGroup> heard;
    ListHeardBy<NotificationCenter::kAppAccountGroups>(heard);
    try {
        NewAppGroup(kGuidA, kGuidD, Connections());
        FAIL() << "a taken GUID was accepted";
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), 19);
    }
    EXPECT_EQ(RowsOf(*m_memory, "account_groups", kGuidA), (Rows{{kGuidA, kParent, "0"}}));
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(AccountGroup, SettersStampAndFlushWritesBothRows) {
    entry_test::Recorder<IWebAccountGroup> heard;
    ListHeardBy<NotificationCenter::kWebAccountGroups>(heard);
    const boost::shared_ptr<IWebAccountGroup> group = NewWebGroup(kGuidA, kParent, Connections());
    ExpectEachSetterStamps(*group, {
                                       {"SetName", [&] { group->SetName("Work 'old'"); }},
                                       {"SetComment", [&] { group->SetComment("c"); }},
                                       {"SetParentGroup", [&] { group->SetParentGroup(G(kGuidD)); }},
                                   });
    EXPECT_EQ(RowsOf(*m_memory, "groups", kGuidA), (Rows{{kGuidA, "accounts", "Work", "", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "account_groups", kGuidA), (Rows{{kGuidA, kParent, "1"}}));
    group->Flush();
    EXPECT_EQ(RowsOf(*m_memory, "groups", kGuidA), (Rows{{kGuidA, "accounts", "Work 'old'", "c", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "account_groups", kGuidA), (Rows{{kGuidA, kGuidD, "1"}}));
    EXPECT_EQ(heard.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Changed}));
}

TEST_F(AccountGroup, ChildrenComeFromEveryConnectionEachOnceInByteOrder) {
    const boost::shared_ptr<IWebAccountGroup> group = NewWebGroup(kGuidA, kParent, Connections());
    auto webAccount = [&](const std::string& guid, const vlt::dao::ConnectionList& connections) {
        return vlt::dao::WebAccountImpl::Create(connections, m_journal, "n", G(kGuidA), G(guid),
                                                m_center.List<NotificationCenter::kWebAccounts>());
    };
    // Accounts: D on both connections, C on both but marked deleted on the working one, B
    // on the file only. Groups: B on the working connection, D on the file.
    webAccount(kGuidD, Connections());
    webAccount(kGuidD, FileOnly());
    const boost::shared_ptr<vlt::dao::IWebAccount> deleted = webAccount(kGuidC, Connections());
    deleted->SetDeleted(true);
    deleted->Flush();
    webAccount(kGuidC, FileOnly());
    webAccount(kGuidB, FileOnly());
    NewWebGroup(kGuidB, kGuidA, Connections());
    NewWebGroup(kGuidD, kGuidA, FileOnly());
    NewWebGroup(kParent, kGuidB, Connections());  // a grandchild

    EXPECT_EQ(group->GetChildGuids(false), (std::vector<Guid>{G(kGuidB), G(kGuidC), G(kGuidD)}));
    EXPECT_EQ(group->GetChildGuids(true), (std::vector<Guid>{G(kGuidB), G(kGuidD)}));
    EXPECT_EQ(group->GetChildGroupGuids(true), (std::vector<Guid>{G(kGuidB), G(kGuidD)}));
    m_journal->AddCopiedGuid(kGuidD);
    EXPECT_EQ(group->GetChildGroupGuids(false), std::vector<Guid>{G(kGuidB)});

    vault_test::StatementTrace trace(*m_memory);
    group->GetChildGuids(true);
    group->GetChildGroupGuids(true);
    EXPECT_EQ(trace.Statements(),
              (std::vector<std::string>{
                  "SELECT accounts.guid,entries.is_deleted FROM accounts,entries WHERE "
                  "((entries.guid==accounts.guid)AND(accounts.parent_group=='" + kGuidA + "'))",
                  "SELECT account_groups.guid,entries.is_deleted FROM account_groups,entries WHERE "
                  "((entries.guid==account_groups.guid)AND(account_groups.parent_group=='" + kGuidA + "'))"}));

    const boost::shared_ptr<AppAccountGroupImpl> unlisted = boost::make_shared<AppAccountGroupImpl>(
        vlt::dao::ConnectionList{}, m_center.List<NotificationCenter::kAppAccountGroups>(), m_journal);
    EXPECT_TRUE(unlisted->GetChildGuids(false).empty());
    EXPECT_TRUE(unlisted->GetChildGroupGuids(false).empty());
}

TEST_F(AccountGroup, LoadFindsAGroupOfEitherTypeAndTheRootsHaveNoParent) {
    NewWebGroup(kGuidA, kParent, FileOnly());
    const boost::shared_ptr<AppAccountGroupImpl> group = EmptyAppGroup();
    ASSERT_TRUE(group->Load(G(kGuidA)));
    EXPECT_EQ(group->GetAccountType(), 1);
    EXPECT_EQ(group->GetName(), "Work");
    EXPECT_EQ(group->GetParentGroup(), G(kParent));
    EXPECT_EQ(RowsOf(*m_memory, "account_groups", kGuidA), RowsOf(*m_file, "account_groups", kGuidA));
    EXPECT_EQ(m_journal->GetCopiedGuids().count(kGuidA), 1u);

    const boost::shared_ptr<AppAccountGroupImpl> root = EmptyAppGroup();
    ASSERT_TRUE(root->Load(vlt::dao::RootAppAccountGroupGuid()));
    EXPECT_EQ(root->GetParentGroup(), Guid{});
    EXPECT_EQ(root->GetAccountType(), 0);
    const boost::shared_ptr<WebAccountGroupImpl> webRoot = boost::make_shared<WebAccountGroupImpl>(
        Connections(), m_center.List<NotificationCenter::kWebAccountGroups>(), m_journal);
    ASSERT_TRUE(webRoot->Load(vlt::dao::RootWebAccountGroupGuid()));
    EXPECT_EQ(webRoot->GetAccountType(), 1);

    // A groups row without its account_groups row does not load.
    m_memory->Execute("DELETE FROM account_groups WHERE guid='" + kGuidA + "'");
    EXPECT_FALSE(EmptyAppGroup()->Load(G(kGuidA)));
}

TEST_F(AccountGroup, DeleteRemovesTheThreeRowsAndLeavesTheChildren) {
    entry_test::Recorder<IAppAccountGroup> heard;
    ListHeardBy<NotificationCenter::kAppAccountGroups>(heard);
    const boost::shared_ptr<IAppAccountGroup> group = NewAppGroup(kGuidA, kParent, Connections());
    NewAppGroup(kGuidB, kGuidA, Connections());
    group->Delete();
    for (const char* table : {"entries", "groups", "account_groups"}) {
        EXPECT_EQ(RowsOf(*m_memory, table, kGuidA), Rows{}) << table;
        EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, table), std::vector<Guid>{G(kGuidA)}) << table;
    }
    EXPECT_EQ(RowsOf(*m_memory, "account_groups", kGuidB), (Rows{{kGuidB, kGuidA, "0"}}));
    EXPECT_EQ(heard.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Added, EventKind::Deleted}));
}

TEST_F(AccountGroup, AClonedGroupCarriesItsThreeRows) {
    const boost::shared_ptr<IWebAccountGroup> group = NewWebGroup(kGuidA, kParent, FileOnly());
    group->SetComment("c");
    boost::make_shared<WebAccountGroupImpl>(static_cast<const WebAccountGroupImpl&>(*group), Connections(),
                                            m_center.List<NotificationCenter::kWebAccountGroups>(), m_journal)
        ->Create(G(kGuidA));
    EXPECT_EQ(RowsOf(*m_memory, "groups", kGuidA), (Rows{{kGuidA, "accounts", "Work", "c", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "account_groups", kGuidA), (Rows{{kGuidA, kParent, "1"}}));
}

}  // namespace
