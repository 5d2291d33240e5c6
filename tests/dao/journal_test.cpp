// The journal of a working copy: removal records per code and table, and the copied rows.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/journal.h"

namespace {

using vlt::dao::Guid;
using vlt::dao::Journal;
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

}  // namespace
