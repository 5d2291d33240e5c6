// The account-login link and account icon entries: the rows they store, their getters and
// setters (the icon's image as Base64), Load over the connection list, Delete with its
// journal records and events.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "account_entries_test_support.h"
#include "crypto/impl/sqlite3_exception.h"
#include "dao/account_icon_impl.h"
#include "dao/account_login_impl.h"
#include "dao/new_guid.h"

namespace {

using namespace account_test;
using vlt::dao::AccountIconImpl;
using vlt::dao::AccountLoginImpl;
using vlt::dao::EventKind;
using vlt::dao::Guid;
using vlt::dao::IAccountIcon;
using vlt::dao::IAccountLogin;
using Rows = std::vector<std::vector<std::string>>;

class LinkAndIcon : public AccountEntries {
protected:
    // As the accounts database makes them: the two setters, then Create.
    boost::shared_ptr<AccountLoginImpl> NewLink(const std::string& guid, const vlt::dao::ConnectionList& connections) {
        const boost::shared_ptr<AccountLoginImpl> link =
            AccountLoginImpl::MakeShared(connections, m_center.List<NotificationCenter::kAccountLogins>(), m_journal);
        link->SetAccount(G(kGuidC));
        link->SetLogin(G(kGuidD));
        link->Create(vlt::dao::NewGuidIfNil(G(guid)));
        return link;
    }
    boost::shared_ptr<AccountIconImpl> NewIcon(const std::string& guid, const vlt::dao::ConnectionList& connections) {
        const boost::shared_ptr<AccountIconImpl> icon =
            AccountIconImpl::MakeShared(connections, m_center.List<NotificationCenter::kAccountIcons>(), m_journal);
        icon->SetAccount(G(kGuidC));
        icon->SetSizeType(-3);
        icon->Create(vlt::dao::NewGuidIfNil(G(guid)));
        return icon;
    }
};

TEST_F(LinkAndIcon, CreateStoresTheTwoRowsAndPostsOneAdded) {
    entry_test::Recorder<IAccountLogin> linksHeard;
    entry_test::Recorder<IAccountIcon> iconsHeard;
    ListHeardBy<NotificationCenter::kAccountLogins>(linksHeard);
    ListHeardBy<NotificationCenter::kAccountIcons>(iconsHeard);

    const boost::shared_ptr<AccountLoginImpl> link = NewLink("", Connections());
    const std::string linkGuid = vlt::dao::GuidToString(link->GetGuid());
    EXPECT_EQ(link->GetGuid().data[6] & 0xF0, 0x40);
    EXPECT_EQ(RowsOf(*m_memory, "entries", linkGuid),
              (Rows{{linkGuid, "accounts_logins", vlt::dao::DateTimeToString(link->GetModifiedTime()), "", "0", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "accounts_logins", linkGuid), (Rows{{linkGuid, kGuidD, kGuidC}}));
    EXPECT_EQ(link->GetAccount(), G(kGuidC));
    EXPECT_EQ(link->GetLogin(), G(kGuidD));

    const boost::shared_ptr<AccountIconImpl> icon = NewIcon(kGuidA, Connections());
    EXPECT_EQ(RowsOf(*m_memory, "entries", kGuidA),
              (Rows{{kGuidA, "account_icon", vlt::dao::DateTimeToString(icon->GetModifiedTime()), "", "0", "0"}}));
    EXPECT_EQ(RowsOf(*m_memory, "account_icon", kGuidA), (Rows{{kGuidA, kGuidC, "-3", ""}}));
    EXPECT_EQ(icon->GetAccount(), G(kGuidC));
    EXPECT_EQ(icon->GetSizeType(), -3);
    EXPECT_TRUE(icon->GetData().empty());

    ASSERT_EQ(linksHeard.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(linksHeard.heard[0].entity, link);
    ASSERT_EQ(iconsHeard.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(iconsHeard.heard[0].entity, icon);

    // Made but neither created nor loaded: nil GUIDs.
    const boost::shared_ptr<AccountLoginImpl> made =
        AccountLoginImpl::MakeShared(Connections(), m_center.List<NotificationCenter::kAccountLogins>(), m_journal);
    EXPECT_EQ(made->GetAccount(), Guid{});
    EXPECT_EQ(made->GetLogin(), Guid{});
}

TEST_F(LinkAndIcon, ATakenGuidFailsWithCode19AndPostsNothing) {
    entry_test::Recorder<IAccountLogin> heard;
    NewLink(kGuidA, Connections());
    NewLink(kGuidB, Connections());  // the same account and login again: a second link
    ListHeardBy<NotificationCenter::kAccountLogins>(heard);
    try {
        NewLink(kGuidA, Connections());
        FAIL() << "a taken GUID was accepted";
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), 19);
    }
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_EQ(entry_test::Rows(*m_memory, "SELECT COUNT(*) FROM accounts_logins")[0][0], "2");
}

TEST_F(LinkAndIcon, TheImageIsStoredAsBase64) {
    const boost::shared_ptr<AccountIconImpl> icon = NewIcon(kGuidA, Connections());
    struct Case {
        std::vector<unsigned char> bytes;
        const char* text;
    };
    for (const Case& c : {Case{{0x4D}, "TQ=="}, Case{{0x4D, 0x61}, "TWE="}, Case{{0x4D, 0x61, 0x6E}, "TWFu"},
                          Case{{0, 255, 0, 255}, "AP8A/w=="}, Case{{}, ""}}) {
        const Rows before = RowsOf(*m_memory, "account_icon", kGuidA);
        icon->SetData(c.bytes);
        EXPECT_EQ(icon->GetData(), c.bytes);
        EXPECT_EQ(RowsOf(*m_memory, "account_icon", kGuidA), before);  // not before Flush
        icon->Flush();
        EXPECT_EQ(RowsOf(*m_memory, "account_icon", kGuidA)[0][3], c.text);
    }

    // A character outside the alphabet counts as "A".
    m_memory->Execute("UPDATE account_icon SET data='Q!=='");
    const boost::shared_ptr<AccountIconImpl> loaded =
        AccountIconImpl::MakeShared(Connections(), m_center.List<NotificationCenter::kAccountIcons>(), m_journal);
    ASSERT_TRUE(loaded->Load(G(kGuidA)));
    EXPECT_EQ(loaded->GetData(), std::vector<unsigned char>{0x40});
}

TEST_F(LinkAndIcon, SettersStamp) {
    const boost::shared_ptr<AccountIconImpl> icon = NewIcon(kGuidA, Connections());
    const boost::shared_ptr<AccountLoginImpl> link = NewLink(kGuidB, Connections());
    ExpectEachSetterStamps(*icon, {
                                      {"SetSizeType", [&] { icon->SetSizeType(5); }},
                                      {"SetData", [&] { icon->SetData({1}); }},
                                      {"SetAccount", [&] { icon->SetAccount(G(kGuidD)); }},
                                  });
    ExpectEachSetterStamps(*link, {
                                      {"SetAccount", [&] { link->SetAccount(G(kGuidA)); }},
                                      {"SetLogin", [&] { link->SetLogin(G(kGuidA)); }},
                                  });
}

TEST_F(LinkAndIcon, LoadCopiesARowOfTheLowerConnectionUp) {
    NewLink(kGuidA, FileOnly());
    NewIcon(kGuidB, FileOnly())->SetData({9, 8, 7});

    const boost::shared_ptr<AccountLoginImpl> link =
        AccountLoginImpl::MakeShared(Connections(), m_center.List<NotificationCenter::kAccountLogins>(), m_journal);
    ASSERT_TRUE(link->Load(G(kGuidA)));
    EXPECT_EQ(link->GetAccount(), G(kGuidC));
    EXPECT_EQ(RowsOf(*m_memory, "accounts_logins", kGuidA), RowsOf(*m_file, "accounts_logins", kGuidA));

    const boost::shared_ptr<AccountIconImpl> icon =
        AccountIconImpl::MakeShared(Connections(), m_center.List<NotificationCenter::kAccountIcons>(), m_journal);
    ASSERT_TRUE(icon->Load(G(kGuidB)));
    EXPECT_EQ(icon->GetSizeType(), -3);
    EXPECT_EQ(RowsOf(*m_memory, "account_icon", kGuidB), RowsOf(*m_file, "account_icon", kGuidB));
    EXPECT_EQ(m_journal->GetCopiedGuids(), (std::set<std::string>{kGuidA, kGuidB}));

    // An entries row without its kind row does not load, and leaves the row as it was.
    m_memory->Execute("DELETE FROM account_icon");
    EXPECT_FALSE(AccountIconImpl::MakeShared(Connections(), m_center.List<NotificationCenter::kAccountIcons>(),
                                             m_journal)
                     ->Load(G(kGuidB)));
}

TEST_F(LinkAndIcon, DeleteRemovesTheRowsJournalsThemAndPostsOneDeleted) {
    entry_test::Recorder<IAccountLogin> linksHeard;
    entry_test::Recorder<IAccountIcon> iconsHeard;
    ListHeardBy<NotificationCenter::kAccountLogins>(linksHeard);
    ListHeardBy<NotificationCenter::kAccountIcons>(iconsHeard);
    const boost::shared_ptr<AccountLoginImpl> link = NewLink(kGuidA, Connections());
    const boost::shared_ptr<AccountIconImpl> icon = NewIcon(kGuidB, Connections());
    link->SetKeyValue("k", "v");

    link->Delete();
    icon->Delete();
    for (const char* table : {"entries", "accounts_logins", "account_icon", "entry_keyvalues"}) {
        EXPECT_EQ(RowsOf(*m_memory, table, kGuidA), Rows{}) << table;
        EXPECT_EQ(RowsOf(*m_memory, table, kGuidB), Rows{}) << table;
    }
    EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, "entries"), (std::vector<Guid>{G(kGuidA), G(kGuidB)}));
    EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, "accounts_logins"), std::vector<Guid>{G(kGuidA)});
    EXPECT_EQ(m_journal->GetRecords(vlt::dao::Journal::kRemoval, "account_icon"), std::vector<Guid>{G(kGuidB)});
    EXPECT_EQ(linksHeard.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Deleted}));
    EXPECT_EQ(iconsHeard.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Deleted}));
    // The link keeps naming its account and login.
    EXPECT_EQ(link->GetLogin(), G(kGuidD));
}

TEST_F(LinkAndIcon, MarkedDeletedAndFlushed) {
    const boost::shared_ptr<AccountLoginImpl> link = NewLink(kGuidA, Connections());
    link->SetDeleted(true);
    link->Flush();
    const Rows rows = RowsOf(*m_memory, "entries", kGuidA);
    EXPECT_EQ(rows[0][4], "1");
    EXPECT_NE(rows[0][3], "");
}

TEST_F(LinkAndIcon, ClonesCarryTheirRows) {
    const boost::shared_ptr<AccountLoginImpl> link = NewLink(kGuidA, FileOnly());
    const boost::shared_ptr<AccountIconImpl> icon = NewIcon(kGuidB, FileOnly());
    icon->SetData({1, 2});
    boost::make_shared<AccountLoginImpl>(*link, Connections(), m_center.List<NotificationCenter::kAccountLogins>(),
                                         m_journal)
        ->Create(G(kGuidA));
    boost::make_shared<AccountIconImpl>(*icon, Connections(), m_center.List<NotificationCenter::kAccountIcons>(),
                                        m_journal)
        ->Create(G(kGuidB));
    EXPECT_EQ(RowsOf(*m_memory, "accounts_logins", kGuidA), RowsOf(*m_file, "accounts_logins", kGuidA));
    EXPECT_EQ(RowsOf(*m_memory, "account_icon", kGuidB), (Rows{{kGuidB, kGuidC, "-3", "AQI="}}));
}

}  // namespace
