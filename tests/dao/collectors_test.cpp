// The row rule of the collectors: which rows give a key, in which order the keys come out.

#include <set>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include "dao/collectors.h"
#include "dao/column_text.h"
#include "dao/schema_rows.h"
#include "query_test_support.h"

namespace {

using vlt::dao::Guid;
using vlt::dao::StringToGuid;
namespace entries = vlt::dao::entries;
namespace addresses = vlt::dao::addresses;

const std::string kA = "80000000-0000-0000-0000-00000000000a";
const std::string kB = "7f000000-0000-0000-0000-00000000000b";
const std::string kC = "00000000-0000-0000-0000-00000000000c";

struct Row {
    std::string guid;
    int isDeleted;
};

// Feeds rows to a collector as a select would: read into its rows, then OnRow.
template <typename Collector>
void Feed(Collector& collector, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        collector.row.guid = row.guid;
        collector.entryRow.is_deleted = row.isDeleted;
        collector.OnRow();
    }
}

using query_test::Guids;

TEST(Collectors, RowRule) {
    struct Case {
        const char* name;
        bool excludeDeleted;
        std::set<std::string> copied;
        std::vector<Row> rows;
        std::vector<std::string> unique;  // in key order
        std::vector<std::string> all;     // in row order
        std::set<std::string> skipped;
    };
    const Case cases[] = {
        {"deleted rows are kept without the flag", false, {}, {{kA, 1}, {kB, 0}, {kA, 0}}, {kB, kA}, {kA, kB, kA}, {}},
        {"a deleted row hides its GUID for every later row", true, {}, {{kA, 1}, {kB, 0}, {kA, 0}}, {kB}, {kB}, {kA}},
        {"a GUID collected before it is met deleted stays collected", true, {}, {{kA, 0}, {kA, 1}, {kA, 0}}, {kA},
         {kA}, {kA}},
        {"copied GUIDs are not collected and join the skipped ones", false, {kB}, {{kB, 0}, {kC, 0}}, {kC}, {kC}, {kB}},
        {"unsigned byte order, first byte most significant", false, {}, {{kA, 0}, {kC, 0}, {kB, 0}}, {kC, kB, kA},
         {kA, kC, kB}, {}},
        {"an empty guid text is the nil GUID", false, {}, {{kC, 0}, {"", 0}}, {"", kC}, {kC, ""}, {}},
    };
    for (const Case& c : cases) {
        vlt::dao::UniqueGuidCollector<addresses::Address> unique(c.excludeDeleted);
        unique.copiedGuids = c.copied;
        Feed(unique, c.rows);
        EXPECT_EQ(unique.GetKeys(), Guids(c.unique)) << c.name;
        EXPECT_EQ(unique.skippedGuids, c.skipped) << c.name;

        vlt::dao::GuidCollector<addresses::Address> all(c.excludeDeleted);
        all.copiedGuids = c.copied;
        Feed(all, c.rows);
        EXPECT_EQ(all.GetKeys(), Guids(c.all)) << c.name;
    }
}

TEST(Collectors, StartEmptyAndFailOnAMalformedGuid) {
    vlt::dao::UniqueGuidCollector<entries::Group> groups(true);
    EXPECT_TRUE(groups.excludeDeleted);
    EXPECT_EQ(groups.row.category, 0);
    EXPECT_EQ(groups.entryRow.is_deleted, 0);
    EXPECT_TRUE(groups.row.guid.empty() && groups.entryRow.guid.empty());
    EXPECT_TRUE(groups.copiedGuids.empty() && groups.skippedGuids.empty() && groups.GetKeys().empty());

    Feed(groups, {{kA, 0}});
    EXPECT_THROW(Feed(groups, {{"{" + kB + "}", 0}}), boost::bad_lexical_cast);
    EXPECT_EQ(groups.GetKeys(), Guids({kA}));
}

TEST(Collectors, ObjectCollectorKeepsWholeRowsInOrder) {
    vlt::dao::ObjectCollector<entries::EntryKeyValue> pairs(false);
    for (const char* key : {"b", "a", "b"}) {
        pairs.row = entries::EntryKeyValue{kA, "addresses", key, std::string("v") + key};
        pairs.OnRow();
    }
    ASSERT_EQ(pairs.GetKeys().size(), 3u);
    EXPECT_EQ(pairs.GetKeys()[0].key, "b");
    EXPECT_EQ(pairs.GetKeys()[1].key, "a");
    EXPECT_EQ(pairs.GetKeys()[1].value, "va");
    EXPECT_EQ(pairs.GetKeys()[2].guid, kA);
}

}  // namespace
