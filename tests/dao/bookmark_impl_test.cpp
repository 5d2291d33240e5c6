// A bookmark's own rows on a vault connection: name and URL stored byte for byte through the
// exact load, update and delete statements of "bookmarks", with the journal records of a
// removal; and the bookmark group's member listings.

#include <functional>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/bookmarks_database.h"
#include "dao/column_text.h"
#include "dao/secure_memos_database.h"
#include "dao/vault_schema.h"
#include "record_database_test_support.h"
#include "statement_trace.h"

namespace {

using namespace vlt::dao;

const Guid kBookmark = StringToGuid("a0000000-0000-4000-8000-000000000001");
const Guid kGroup = StringToGuid("0b000000-0000-4000-8000-000000000002");

class BookmarkTest : public record_test::RecordDatabaseTest {
protected:
    void SetUp() override {
        RecordDatabaseTest::SetUp();
        m_db = boost::make_shared<BookmarksDatabase>(Connections(), m_center, m_journal);
        m_bookmark = m_db->CreateBookmark("site", RootBookmarkGroupGuid(), kBookmark);
    }

    boost::shared_ptr<BookmarksDatabase> m_db;
    boost::shared_ptr<IBookmark> m_bookmark;
};

TEST_F(BookmarkTest, NameAndUrlAreStoredAsGivenThroughTheExactStatements) {
    const std::string a = GuidToString(kBookmark);
    const std::string root = GuidToString(RootBookmarkGroupGuid());
    const std::string url = "HTTPS://Example.org/it's a page/?q='1'";
    m_bookmark->SetName(" Ünïcode name ");
    m_bookmark->SetUrl(url);
    // In memory only until Flush.
    EXPECT_EQ(m_db->GetBookmark(kBookmark)->GetUrl(), "");
    EXPECT_EQ(m_db->GetBookmark(kBookmark)->GetName(), "site");

    vault_test::StatementTrace trace(*m_memory);
    m_bookmark->Flush();
    const auto loaded = m_db->GetBookmark(kBookmark);
    m_bookmark->Delete();
    const std::vector<std::string> statements = trace.Take();
    ASSERT_EQ(statements.size(), 7u);
    EXPECT_EQ(statements[1], "UPDATE bookmarks SET guid='" + a + "',name=' Ünïcode name ',url='HTTPS://Example.org/it''s a "
                                                                     "page/?q=''1''',parent_group='" + root +
                                 "' WHERE (bookmarks.guid=='" + a + "')");
    EXPECT_EQ(statements[3], "SELECT bookmarks.guid,bookmarks.name,bookmarks.url,bookmarks.parent_group FROM bookmarks "
                             "WHERE (bookmarks.guid=='" + a + "')");
    EXPECT_EQ(statements[5], "DELETE FROM bookmarks WHERE (bookmarks.guid=='" + a + "')");
    EXPECT_EQ(loaded->GetUrl(), url);
    EXPECT_EQ(loaded->GetName(), " Ünïcode name ");
    EXPECT_EQ(m_journal->GetRecords(Journal::kRemoval, "entries"), std::vector<Guid>{kBookmark});
    EXPECT_EQ(m_journal->GetRecords(Journal::kRemoval, "bookmarks"), std::vector<Guid>{kBookmark});
    EXPECT_FALSE(Holds(*m_memory, "bookmarks", kBookmark));
}

TEST_F(BookmarkTest, SettersStampTheEntryInMemory) {
    const auto bookmark = m_db->GetBookmark(kBookmark);
    bookmark->SetSynchronized(true);
    bookmark->SetModifiedTime(PosixTime(boost::gregorian::date(2001, 1, 1)));
    for (const auto& set : std::vector<std::function<void()>>{
             [&] { bookmark->SetName("site"); }, [&] { bookmark->SetUrl(""); },
             [&] { bookmark->SetParentGroup(RootBookmarkGroupGuid()); }}) {
        bookmark->SetSynchronized(true);
        set();
        EXPECT_FALSE(bookmark->IsSynchronized());
        EXPECT_GT(bookmark->GetModifiedTime(), PosixTime(boost::gregorian::date(2001, 1, 1)));
    }
}

TEST_F(BookmarkTest, OnlyABookmarksEntryLoadsAsABookmark) {
    // A secure memo's entries row with the same GUID as a stray bookmarks row.
    SecureMemosDatabase memos(Connections(), m_center, m_journal);
    const Guid other = StringToGuid("c0000000-0000-4000-8000-000000000003");
    memos.CreateSecureMemo("memo", Guid{}, other);
    m_memory->Execute("INSERT INTO bookmarks(guid,name,url,parent_group) VALUES ('" + GuidToString(other) +
                      "','stray','','')");
    EXPECT_FALSE(m_db->GetBookmark(other));
    // And an entries row of a bookmark without its bookmarks row loads nothing either.
    m_memory->Execute("DELETE FROM bookmarks WHERE guid='" + GuidToString(kBookmark) + "'");
    EXPECT_FALSE(m_db->GetBookmark(kBookmark));
}

TEST_F(BookmarkTest, AGroupListsOnlyItsOwnFamilysMembers) {
    const auto group = m_db->CreateBookmarkGroup(RootBookmarkGroupGuid(), "group", kGroup);
    m_db->CreateBookmark("inside", kGroup, Guid{});
    const auto sub = m_db->CreateBookmarkGroup(kGroup, "sub", Guid{});
    // A memo and a memo group naming the bookmark group as their parent.
    SecureMemosDatabase memos(Connections(), m_center, m_journal);
    memos.CreateSecureMemo("memo", kGroup, Guid{});
    memos.CreateSecureMemoGroup(kGroup, "memo group", Guid{});

    vault_test::StatementTrace trace(*m_memory);
    EXPECT_EQ(group->GetChildEntries(false).size(), 1u);
    EXPECT_EQ(group->GetChildGroups(false), std::vector<Guid>{sub->GetGuid()});
    const std::string g = GuidToString(kGroup);
    EXPECT_EQ(trace.Statements(),
              (std::vector<std::string>{
                  "SELECT bookmarks.guid,entries.is_deleted FROM bookmarks,entries WHERE "
                  "((entries.guid==bookmarks.guid)AND(bookmarks.parent_group=='" + g + "'))",
                  "SELECT bookmark_groups.guid,entries.is_deleted FROM bookmark_groups,entries WHERE "
                  "((entries.guid==bookmark_groups.guid)AND(bookmark_groups.parent_group=='" + g + "'))"}));
    // The root group lists the top-level bookmarks and groups.
    EXPECT_EQ(m_db->GetRootBookmarkGroup()->GetChildEntries(true), std::vector<Guid>{kBookmark});
    EXPECT_EQ(m_db->GetRootBookmarkGroup()->GetChildGroups(true), std::vector<Guid>{kGroup});
}

}  // namespace
