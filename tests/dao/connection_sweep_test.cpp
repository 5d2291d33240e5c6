// A GUID listing over a working connection and the vault file behind it: each GUID once, the
// first connection's verdict kept, rows copied into the working connection taken from it.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/collectors.h"
#include "dao/column_text.h"
#include "dao/conditions.h"
#include "dao/connection_sweep.h"
#include "dao/dao_exceptions.h"
#include "dao/journal.h"
#include "dao/table_query.h"
#include "query_test_support.h"

namespace {

using namespace dao_details;
using vlt::dao::Database;
using vlt::dao::Guid;
using vlt::dao::StringToGuid;
namespace bank_cards = vlt::dao::bank_cards;

const std::string kA = "a0000000-0000-0000-0000-000000000000";
const std::string kB = "0b000000-0000-0000-0000-000000000000";
const std::string kC = "c0000000-0000-0000-0000-000000000000";
const std::string kD = "0d000000-0000-0000-0000-000000000000";
const std::string kE = "e0000000-0000-0000-0000-000000000000";
const std::string kF = "0f000000-0000-0000-0000-000000000000";
const std::string kG = "70000000-0000-0000-0000-000000000000";

class ConnectionSweepTest : public query_test::VaultPair {
protected:
    // Every bank card, as a kind database lists them.
    std::vector<Guid> ListCards(const vlt::dao::ConnectionList& connections, const vlt::dao::Journal* journal,
                                bool excludeDeleted, int* selects = nullptr) {
        vlt::dao::UniqueGuidCollector<bank_cards::BankCard> cards(excludeDeleted);
        const JoinCondition join(cards.entryRow.guid, ConditionOperator::kEqual, cards.row.guid);
        vlt::dao::SelectOnEachConnection(connections, journal, cards, [&](Database& connection) {
            if (selects) ++*selects;
            TableQuery query(RowBinding(connection, cards.row, cards.entryRow), join);
            SelectedFields(query, {&cards.row.guid, &cards.entryRow.is_deleted}).Select(cards);
        });
        return cards.GetKeys();
    }
};

using query_test::Guids;

TEST_F(ConnectionSweepTest, FirstConnectionDecidesAndCopiedRowsComeFromIt) {
    // The working connection (first) and the file (second).
    AddCard(*m_memory, kA, "", 0);
    AddCard(*m_file, kA, "", 0);
    AddCard(*m_memory, kB, "", 1);
    AddCard(*m_file, kB, "", 0);
    AddCard(*m_file, kC, "", 0);
    AddCard(*m_memory, kD, "", 1);  // copied, then marked deleted in the working copy
    AddCard(*m_file, kD, "", 0);
    AddCard(*m_file, kE, "", 0);  // copied, then removed from the working copy
    AddCard(*m_file, kF, "", 1);
    AddCard(*m_memory, kG, "", 0);
    AddCard(*m_file, kG, "", 1);
    vlt::dao::Journal journal;
    journal.AddCopiedGuid(kD);
    journal.AddCopiedGuid(kE);

    struct Case {
        bool excludeDeleted;
        bool applyJournal;
        std::vector<std::string> expected;  // ascending
    };
    const Case cases[] = {
        {true, true, {kG, kA, kC}},
        {true, false, {kG, kA, kC, kE}},
        {false, true, {kB, kD, kF, kG, kA, kC}},
        {false, false, {kB, kD, kF, kG, kA, kC, kE}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListCards(Connections(), c.applyJournal ? &journal : nullptr, c.excludeDeleted), Guids(c.expected))
            << "excludeDeleted " << c.excludeDeleted << ", journal " << c.applyJournal;
    }
    // The journal never hides a row of the first connection.
    journal.AddCopiedGuid(kA);
    EXPECT_EQ(ListCards({m_memory}, &journal, true), Guids({kG, kA}));
}

TEST_F(ConnectionSweepTest, ConnectionsThatAreGoneFailTheListing) {
    int selects = 0;
    EXPECT_TRUE(ListCards({}, nullptr, true, &selects).empty());
    EXPECT_EQ(selects, 0);

    boost::weak_ptr<Database> gone;
    {
        auto temporary = boost::make_shared<Database>(*m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
        gone = temporary;
    }
    try {
        ListCards({m_memory, gone}, nullptr, true, &selects);
        FAIL();
    } catch (const vlt::dao::DaoAccessViolationException& e) {
        EXPECT_STREQ(e.what(), "Access violation");
    }
    EXPECT_EQ(selects, 1);
    selects = 0;
    EXPECT_THROW(ListCards({gone, m_file}, nullptr, true, &selects), vlt::dao::DaoAccessViolationException);
    EXPECT_EQ(selects, 0);
}

}  // namespace
