// The journal of a working copy: removal records per code and table, the removed key/value
// pairs, and the copied rows.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/journal.h"

namespace {

using vlt::dao::Guid;
using vlt::dao::Journal;
using vlt::dao::KeyValueRemoval;
using vlt::dao::StringToGuid;

const Guid kHigh = StringToGuid("80000000-0000-0000-0000-000000000001");
const Guid kLow = StringToGuid("7f000000-0000-0000-0000-000000000002");

TEST(Journal, RecordsEachGuidOncePerCodeAndTable) {
    Journal journal;
    EXPECT_TRUE(journal.GetRecords(Journal::kRemoval, "entries").empty());

    journal.AddRecord(Journal::kRemoval, kHigh, "entries");
    journal.AddRecord(Journal::kRemoval, kLow, "entries");
    journal.AddRecord(Journal::kRemoval, kHigh, "entries");
    journal.AddRecord(Journal::kRemoval, kHigh, "bank_cards");
    journal.AddRecord(5, kLow, "bank_cards");

    EXPECT_EQ(journal.GetRecords(Journal::kRemoval, "entries"), (std::vector<Guid>{kLow, kHigh}));
    EXPECT_EQ(journal.GetRecords(Journal::kRemoval, "bank_cards"), std::vector<Guid>{kHigh});
    EXPECT_EQ(journal.GetRecords(5, "bank_cards"), std::vector<Guid>{kLow});
    EXPECT_TRUE(journal.GetRecords(5, "entries").empty());
    EXPECT_TRUE(journal.GetRecords(1, "bank_cards").empty());
    EXPECT_TRUE(journal.GetRecords(Journal::kRemoval, "groups").empty());
}

TEST(Journal, HandsOutCopiesOfTheCopiedRows) {
    Journal journal;
    EXPECT_TRUE(journal.GetCopiedGuids().empty());
    journal.AddCopiedGuid("b");
    journal.AddCopiedGuid("a");
    journal.AddCopiedGuid("b");
    std::set<std::string> copy = journal.GetCopiedGuids();
    EXPECT_EQ(copy, (std::set<std::string>{"a", "b"}));
    copy.clear();
    EXPECT_EQ(journal.GetCopiedGuids().size(), 2u);
}

// Which pairs count as removed on which connection of a working copy's list: a record of
// the journal at depth d (the working copy itself 0, the copy it stands in front of 1) hides
// the pairs of the connections after d; a removal without key hides every pair of its entry,
// of that entry table only.
TEST(Journal, HidesRemovedPairsOnTheConnectionsBehindTheCopyThatRemovedThem) {
    const auto outer = boost::make_shared<Journal>();
    outer->AddKeyValueRemoval({"g", "secure_memos", "outer key"});
    outer->AddKeyValueRemoval({"g", "secure_memos", "outer key"});
    Journal inner;
    inner.SetCreatorJournal(outer);
    inner.AddKeyValueRemoval({"g", "secure_memos", std::nullopt});
    inner.AddKeyValueRemoval({"h", "bookmarks", "inner key"});

    struct Case {
        const char* guid;
        const char* table;
        const char* key;
        // Hidden on connection 0, 1, 2, 3.
        bool hidden[4];
    };
    const Case cases[] = {
        {"g", "secure_memos", "any key", {false, true, true, true}},
        {"g", "secure_memos", "outer key", {false, true, true, true}},
        {"g", "bookmarks", "outer key", {false, false, false, false}},
        {"h", "bookmarks", "inner key", {false, true, true, true}},
        {"h", "bookmarks", "other key", {false, false, false, false}},
        {"h", "secure_memos", "inner key", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        for (std::size_t connection = 0; connection < 4; ++connection) {
            EXPECT_EQ(inner.HidesKeyValue(c.guid, c.table, c.key, connection), c.hidden[connection])
                << c.guid << " " << c.table << " " << c.key << " on " << connection;
        }
    }
    // The outer journal alone: its own record hides from its connection 1 on.
    EXPECT_FALSE(outer->HidesKeyValue("g", "secure_memos", "outer key", 0));
    EXPECT_TRUE(outer->HidesKeyValue("g", "secure_memos", "outer key", 1));
    EXPECT_FALSE(outer->HidesKeyValue("g", "secure_memos", "any key", 5));

    EXPECT_EQ(outer->GetKeyValueRemovals(), (std::set<KeyValueRemoval>{{"g", "secure_memos", "outer key"}}));
    EXPECT_EQ(inner.GetKeyValueRemovals(),
              (std::set<KeyValueRemoval>{{"g", "secure_memos", std::nullopt}, {"h", "bookmarks", "inner key"}}));
}

}  // namespace
