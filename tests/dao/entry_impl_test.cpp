// The stored-entry base on real vault connections: an in-memory working connection over the
// vault file ("the parent"), a test-local kind over the "secure_memos" table, the rows and
// statements each operation writes, the events it posts and the journal records it leaves.

#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/smart_ptr/bad_weak_ptr.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/entry_impl.h"
#include "dao/journal.h"
#include "entry_test_support.h"
#include "query_test_support.h"
#include "statement_trace.h"

namespace {

using namespace vlt::dao;
using entry_test::INote;
using entry_test::NoteImpl;
using entry_test::Recorder;
using entry_test::Rows;
using Table = std::vector<std::vector<std::string>>;

const std::string kNote = "0a000000-0000-4000-8000-000000000001";
const std::string kOther = "0b000000-0000-4000-8000-000000000002";

const PosixTime kMinimum(boost::gregorian::date(1400, 1, 1));

PosixTime Now() { return boost::posix_time::second_clock::universal_time(); }

class EntryTest : public query_test::VaultPair {
protected:
    boost::shared_ptr<NoteImpl> MakeNote(const ConnectionList& connections, boost::shared_ptr<Journal> journal) {
        return boost::make_shared<NoteImpl>(connections, m_notes, std::move(journal));
    }
    boost::shared_ptr<NoteImpl> MakeNote() { return MakeNote(Connections(), m_journal); }

    // A note stored on the vault file alone, as the file's own data-access object stores it.
    void StoreOnFile(const std::string& guid, const std::string& name) {
        const boost::shared_ptr<NoteImpl> note = MakeNote({m_file}, nullptr);
        note->SetName(name);
        note->Create(StringToGuid(guid));
    }

    Table EntryRows(Database& connection, const std::string& guid) {
        return Rows(connection, "SELECT * FROM entries WHERE guid = '" + guid + "'");
    }
    Table NoteRows(Database& connection, const std::string& guid) {
        return Rows(connection, "SELECT * FROM secure_memos WHERE guid = '" + guid + "'");
    }
    Table Pairs(Database& connection, const std::string& guid) {
        return Rows(connection, "SELECT key, value FROM entry_keyvalues WHERE guid = '" + guid + "' ORDER BY key");
    }

    void ExpectNow(const PosixTime& time, const PosixTime& before, const PosixTime& after) {
        EXPECT_LE(before, time);
        EXPECT_LE(time, after);
    }

    boost::shared_ptr<EntrySubscription<INote>> m_notes = boost::make_shared<EntrySubscription<INote>>();
    boost::shared_ptr<Journal> m_journal = boost::make_shared<Journal>();
};

TEST_F(EntryTest, FreshEntryHoldsOnlyItsTable) {
    const boost::shared_ptr<NoteImpl> note = MakeNote();
    EXPECT_EQ(note->GetEntryRow().entry_table, "secure_memos");
    EXPECT_TRUE(note->GetGuid().is_nil());
    EXPECT_FALSE(note->IsDeleted());
    EXPECT_FALSE(note->IsSynchronized());
    EXPECT_EQ(note->GetModifiedTime(), kMinimum);
    EXPECT_EQ(note->GetDeletedTime(), kMinimum);

    // Created without any setter: the entries row keeps the empty date.
    note->Create(StringToGuid(kNote));
    EXPECT_EQ(EntryRows(*m_memory, kNote), (Table{{kNote, "secure_memos", "", "", "0", "0"}}));
    EXPECT_EQ(note->GetModifiedTime(), kMinimum);
}

TEST_F(EntryTest, CreateWritesBothRowsOnTheWorkingConnectionAndPostsOneAdded) {
    Recorder<INote> immediate, ordinary, otherSource;
    m_notes->Subscribe(&immediate, nullptr, true);
    m_notes->Subscribe(&ordinary, m_memory.get(), false);
    m_notes->Subscribe(&otherSource, m_file.get(), false);

    const boost::shared_ptr<NoteImpl> note = MakeNote();
    const PosixTime before = Now();
    note->SetName("O'Brien");
    const PosixTime after = Now();
    const std::string stamp = note->GetEntryRow().date_modified;
    vault_test::StatementTrace trace(*m_memory);
    note->Create(StringToGuid(kNote));

    EXPECT_EQ(trace.Statements(),
              (std::vector<std::string>{
                  "INSERT INTO entries(guid,entry_table,date_modified,date_deleted,is_deleted,is_synchronized) VALUES ('" +
                      kNote + "','secure_memos','" + stamp + "','','0','0')",
                  "INSERT INTO secure_memos(guid,name,content,parent_group) VALUES ('" + kNote +
                      "','O''Brien','','')"}));
    ExpectNow(note->GetModifiedTime(), before, after);
    EXPECT_EQ(NoteRows(*m_memory, kNote), (Table{{kNote, "O'Brien", "", ""}}));
    EXPECT_TRUE(EntryRows(*m_file, kNote).empty());
    EXPECT_EQ(note->GetGuid(), StringToGuid(kNote));
    EXPECT_EQ(note->GetRow().guid, kNote);

    ASSERT_EQ(immediate.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(immediate.heard[0].entity, note);
    EXPECT_EQ(ordinary.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_TRUE(otherSource.heard.empty());
}

TEST_F(EntryTest, CreateOfAStoredGuidFailsWithTheConstraintCodeAndWritesNothing) {
    const boost::shared_ptr<NoteImpl> first = MakeNote();
    first->SetName("first");
    first->Create(StringToGuid(kNote));

    Recorder<INote> sink;
    m_notes->Subscribe(&sink, nullptr, true);
    const boost::shared_ptr<NoteImpl> second = MakeNote();
    second->SetName("second");
    try {
        second->Create(StringToGuid(kNote));
        FAIL() << "no exception";
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), 19);
    }
    EXPECT_EQ(NoteRows(*m_memory, kNote), (Table{{kNote, "first", "", ""}}));
    EXPECT_EQ(EntryRows(*m_memory, kNote).size(), 1u);
    EXPECT_TRUE(sink.heard.empty());
}

TEST_F(EntryTest, SettersChangeTheObjectOnlyAndFlushWritesBothRows) {
    const boost::shared_ptr<NoteImpl> note = MakeNote();
    note->Create(StringToGuid(kNote));
    Recorder<INote> sink;
    m_notes->Subscribe(&sink, nullptr, false);

    note->SetName("renamed");
    note->SetDeleted(true);
    EXPECT_EQ(EntryRows(*m_memory, kNote), (Table{{kNote, "secure_memos", "", "", "0", "0"}}));
    EXPECT_EQ(NoteRows(*m_memory, kNote)[0][1], "");

    note->SetSynchronized(true);
    const entries::Entry row = note->GetEntryRow();
    vault_test::StatementTrace trace(*m_memory);
    note->Flush();
    EXPECT_EQ(trace.Statements(),
              (std::vector<std::string>{
                  "UPDATE entries SET guid='" + kNote + "',entry_table='secure_memos',date_modified='" +
                      row.date_modified + "',date_deleted='" + row.date_deleted +
                      "',is_deleted='1',is_synchronized='1' WHERE ((entries.guid=='" + kNote +
                      "')AND(entries.entry_table=='secure_memos'))",
                  "UPDATE secure_memos SET guid='" + kNote + "',name='renamed',content='',parent_group='' WHERE "
                  "(secure_memos.guid=='" + kNote + "')"}));
    EXPECT_EQ(EntryRows(*m_memory, kNote),
              (Table{{kNote, "secure_memos", row.date_modified, row.date_deleted, "1", "1"}}));
    EXPECT_EQ(NoteRows(*m_memory, kNote)[0][1], "renamed");
    EXPECT_EQ(sink.Kinds(), std::vector<EventKind>{EventKind::Changed});
}

TEST_F(EntryTest, MarksAndStamps) {
    const boost::shared_ptr<NoteImpl> note = MakeNote();
    note->SetModifiedTime(PosixTime(boost::gregorian::date(2013, 6, 1), boost::posix_time::hours(12)));
    EXPECT_EQ(note->GetEntryRow().date_modified, "2327912448|30301887");

    // SetSynchronized and SetModifiedTime change their own field only.
    note->SetSynchronized(true);
    EXPECT_TRUE(note->IsSynchronized());
    EXPECT_EQ(note->GetEntryRow().date_modified, "2327912448|30301887");
    const PosixTime fraction(boost::gregorian::date(2000, 1, 1), boost::posix_time::millisec(1999));
    note->SetModifiedTime(fraction);
    EXPECT_EQ(note->GetEntryRow().date_modified, "637916800|29316075");
    EXPECT_EQ(note->GetModifiedTime(), PosixTime(boost::gregorian::date(2000, 1, 1), boost::posix_time::seconds(1)));
    EXPECT_TRUE(note->IsSynchronized());

    // SetDeleted stamps, with true and with false.
    PosixTime before = Now();
    note->SetDeleted(true);
    PosixTime after = Now();
    EXPECT_TRUE(note->IsDeleted());
    EXPECT_FALSE(note->IsSynchronized());
    ExpectNow(note->GetDeletedTime(), before, after);
    ExpectNow(note->GetModifiedTime(), before, after);

    note->SetSynchronized(true);
    before = Now();
    note->SetDeleted(false);
    after = Now();
    EXPECT_FALSE(note->IsDeleted());
    EXPECT_EQ(note->GetEntryRow().date_deleted, "");
    EXPECT_EQ(note->GetDeletedTime(), kMinimum);
    ExpectNow(note->GetModifiedTime(), before, after);
    EXPECT_FALSE(note->IsSynchronized());

    // Every setter of a kind stamps, also with an unchanged value.
    note->SetSynchronized(true);
    note->SetName(note->GetName());
    EXPECT_FALSE(note->IsSynchronized());
}

// Through a working copy (an entry with a journal) the pairs go from the working connection
// only; the journal records the removal, and the parent keeps its pairs until the copy is
// written back.
TEST_F(EntryTest, DeleteRemovesTheRowsAndPairsAndJournalsThem) {
    const boost::shared_ptr<NoteImpl> note = MakeNote();
    note->SetName("gone");
    note->Create(StringToGuid(kNote));
    note->SetKeyValue("upper", "1");
    // The parent holds a pair of the same entry too, and rows of another entry.
    entries::EntryKeyValue lower{kNote, "secure_memos", "lower", "2"};
    dao_details::RowBinding(*m_file, lower).Insert();
    StoreOnFile(kOther, "kept");
    Recorder<INote> sink;
    m_notes->Subscribe(&sink, nullptr, false);

    vault_test::StatementTrace trace(*m_memory);
    note->Delete();
    EXPECT_EQ(trace.Statements(),
              (std::vector<std::string>{
                  "DELETE FROM entries WHERE ((entries.guid=='" + kNote + "')AND(entries.entry_table=='secure_memos'))",
                  "DELETE FROM secure_memos WHERE (secure_memos.guid=='" + kNote + "')",
                  "DELETE FROM entry_keyvalues WHERE ((entry_keyvalues.guid=='" + kNote +
                      "')AND(entry_keyvalues.entry_table=='secure_memos'))"}));
    EXPECT_TRUE(EntryRows(*m_memory, kNote).empty());
    EXPECT_TRUE(NoteRows(*m_memory, kNote).empty());
    EXPECT_TRUE(Pairs(*m_memory, kNote).empty());
    EXPECT_EQ(Pairs(*m_file, kNote), (Table{{"lower", "2"}}));
    EXPECT_EQ(NoteRows(*m_file, kOther).size(), 1u);

    EXPECT_EQ(m_journal->GetRecords(Journal::kRemoval, "entries"), std::vector<Guid>{StringToGuid(kNote)});
    EXPECT_EQ(m_journal->GetRecords(Journal::kRemoval, "secure_memos"), std::vector<Guid>{StringToGuid(kNote)});
    EXPECT_EQ(m_journal->GetKeyValueRemovals(),
              (std::set<KeyValueRemoval>{{kNote, "secure_memos", std::nullopt}}));
    EXPECT_FALSE(note->HasKeyValue("lower"));
    EXPECT_TRUE(note->GetKeyValues().empty());
    ASSERT_EQ(sink.Kinds(), std::vector<EventKind>{EventKind::Deleted});
    EXPECT_EQ(sink.heard[0].entity, note);
    // The object keeps its fields; a later Flush writes nothing and still posts.
    EXPECT_EQ(note->GetName(), "gone");
    note->Flush();
    EXPECT_TRUE(EntryRows(*m_memory, kNote).empty());
    EXPECT_EQ(sink.Kinds(), (std::vector<EventKind>{EventKind::Deleted, EventKind::Changed}));

    // Without a journal nothing is journalled, the pairs go from every connection, and rows
    // already gone are no error.
    const boost::shared_ptr<NoteImpl> unjournalled = MakeNote(Connections(), nullptr);
    unjournalled->Create(StringToGuid(kOther));
    unjournalled->SetKeyValue("upper", "1");
    entries::EntryKeyValue otherLower{kOther, "secure_memos", "lower", "2"};
    dao_details::RowBinding(*m_file, otherLower).Insert();
    unjournalled->Delete();
    unjournalled->Delete();
    EXPECT_TRUE(Pairs(*m_memory, kOther).empty());
    EXPECT_TRUE(Pairs(*m_file, kOther).empty());
    EXPECT_TRUE(m_journal->GetRecords(Journal::kRemoval, "entries") == std::vector<Guid>{StringToGuid(kNote)});
    EXPECT_EQ(m_journal->GetKeyValueRemovals().size(), 1u);
}

TEST_F(EntryTest, WhileTheListDefersOrdinarySubscribersHearOnlyACommit) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        m_notes = boost::make_shared<EntrySubscription<INote>>();
        Recorder<INote> immediate, ordinary;
        m_notes->Subscribe(&immediate, nullptr, true);
        m_notes->Subscribe(&ordinary, nullptr, false);
        m_notes->BeginDeferring(1);

        const boost::shared_ptr<NoteImpl> note = MakeNote();
        note->Create(StringToGuid(commit ? kNote : kOther));
        note->Flush();
        note->Delete();
        const std::vector<EventKind> all{EventKind::Added, EventKind::Changed, EventKind::Deleted};
        EXPECT_EQ(immediate.Kinds(), all);
        EXPECT_TRUE(ordinary.heard.empty());

        m_notes->EndDeferring(commit, DeferralRange{0, 1});
        EXPECT_EQ(ordinary.Kinds(), commit ? all : std::vector<EventKind>{});
        EXPECT_EQ(immediate.Kinds(), all);
    }
}

TEST_F(EntryTest, KeyValuePairsOverTwoConnections) {
    StoreOnFile(kNote, "n");
    {
        const boost::shared_ptr<NoteImpl> onFile = MakeNote({m_file}, nullptr);
        ASSERT_TRUE(onFile->Load(StringToGuid(kNote)));
        onFile->SetKeyValue("shared", "lower");
        onFile->SetKeyValue("lowerOnly", "x");
    }
    const boost::shared_ptr<NoteImpl> note = MakeNote();
    ASSERT_TRUE(note->Load(StringToGuid(kNote)));
    note->SetSynchronized(true);
    note->Flush();
    const std::string flushedDate = note->GetEntryRow().date_modified;

    // A write reaches the working connection only, and stamps the object only.
    vault_test::StatementTrace trace(*m_memory);
    note->SetKeyValue("shared", "upper");
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"INSERT OR REPLACE INTO entry_keyvalues(guid,entry_table,key,"
                                                     "value) VALUES ('" + kNote +
                                                     "','secure_memos','shared','upper')"});
    EXPECT_FALSE(note->IsSynchronized());
    EXPECT_EQ(EntryRows(*m_memory, kNote)[0][5], "1");
    EXPECT_EQ(Pairs(*m_memory, kNote), (Table{{"shared", "upper"}}));
    EXPECT_EQ(Pairs(*m_file, kNote), (Table{{"lowerOnly", "x"}, {"shared", "lower"}}));

    // Reads: the first connection that has the key answers.
    trace.Take();
    EXPECT_EQ(note->GetKeyValue("shared", "d"), "upper");
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"SELECT entry_keyvalues.guid,entry_keyvalues.entry_table,"
                                                     "entry_keyvalues.key,entry_keyvalues.value FROM entry_keyvalues "
                                                     "WHERE (((entry_keyvalues.guid=='" + kNote +
                                                     "')AND(entry_keyvalues.entry_table=='secure_memos'))AND("
                                                     "entry_keyvalues.key=='shared'))"});
    EXPECT_EQ(note->GetKeyValue("lowerOnly", "d"), "x");
    EXPECT_TRUE(note->HasKeyValue("lowerOnly"));
    EXPECT_FALSE(note->HasKeyValue("none"));
    EXPECT_EQ(note->GetKeyValue("none", "default"), "default");

    // Every pair of every connection, the working connection's first.
    std::vector<std::pair<std::string, std::string>> pairs = note->GetKeyValues();
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], std::make_pair(std::string("shared"), std::string("upper")));
    using PairSet = std::multiset<std::pair<std::string, std::string>>;
    EXPECT_EQ(PairSet(pairs.begin() + 1, pairs.end()), (PairSet{{"shared", "lower"}, {"lowerOnly", "x"}}));

    // A removal through the working copy: the working connection loses the pair, the
    // journal records it, and the reads pass over the parent's pair, which stays.
    trace.Take();
    vault_test::StatementTrace fileTrace(*m_file);
    note->RemoveKeyValue("shared");
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"DELETE FROM entry_keyvalues WHERE (((entry_keyvalues.guid=='" +
                                                     kNote + "')AND(entry_keyvalues.entry_table=='secure_memos'))AND("
                                                             "entry_keyvalues.key=='shared'))"});
    EXPECT_TRUE(fileTrace.Take().empty());
    EXPECT_FALSE(note->HasKeyValue("shared"));
    EXPECT_EQ(note->GetKeyValue("shared", "d"), "d");
    EXPECT_EQ(note->GetKeyValues(), (std::vector<std::pair<std::string, std::string>>{{"lowerOnly", "x"}}));
    EXPECT_TRUE(Pairs(*m_memory, kNote).empty());
    EXPECT_EQ(Pairs(*m_file, kNote), (Table{{"lowerOnly", "x"}, {"shared", "lower"}}));
    EXPECT_EQ(m_journal->GetKeyValueRemovals(), (std::set<KeyValueRemoval>{{kNote, "secure_memos", "shared"}}));
    // Set again, the working connection's pair is read, once.
    note->SetKeyValue("shared", "again");
    EXPECT_EQ(note->GetKeyValue("shared", "d"), "again");
    EXPECT_EQ(note->GetKeyValues().front(), std::make_pair(std::string("shared"), std::string("again")));
    EXPECT_EQ(note->GetKeyValues().size(), 2u);
    note->RemoveKeyValue("shared");

    // One pair per key; quotes stay in the values.
    note->SetKeyValue("it's", "first");
    note->SetKeyValue("it's", "O'Brien''s");
    EXPECT_EQ(Pairs(*m_memory, kNote), (Table{{"it's", "O'Brien''s"}}));
    EXPECT_EQ(note->GetKeyValue("it's", ""), "O'Brien''s");

    // The stamps reach the entries row with the next Flush.
    EXPECT_EQ(EntryRows(*m_memory, kNote)[0][2], flushedDate);
    note->Flush();
    EXPECT_EQ(EntryRows(*m_memory, kNote)[0][5], "0");
}

// The file's own data-access object has no journal: a removal reaches every connection.
TEST_F(EntryTest, WithoutAJournalARemovalReachesEveryConnection) {
    StoreOnFile(kNote, "n");
    entries::EntryKeyValue lower{kNote, "secure_memos", "key", "lower"};
    dao_details::RowBinding(*m_file, lower).Insert();
    const boost::shared_ptr<NoteImpl> note = MakeNote(Connections(), nullptr);
    ASSERT_TRUE(note->Load(StringToGuid(kNote)));
    note->SetKeyValue("key", "upper");

    note->RemoveKeyValue("key");
    EXPECT_TRUE(Pairs(*m_memory, kNote).empty());
    EXPECT_TRUE(Pairs(*m_file, kNote).empty());
    EXPECT_TRUE(m_journal->GetKeyValueRemovals().empty());
}

// A working copy in front of a working copy: the outer copy's removals stay hidden from the
// reads through the inner one on the connections behind the outer copy, and a pair that the
// outer copy set again after its removal is read.
TEST_F(EntryTest, PairsRemovedByAWorkingCopyBehindStayHidden) {
    StoreOnFile(kNote, "n");
    for (const char* key : {"a", "b"}) {
        entries::EntryKeyValue pair{kNote, "secure_memos", key, std::string("file ") + key};
        dao_details::RowBinding(*m_file, pair).Insert();
    }
    const boost::shared_ptr<NoteImpl> outer = MakeNote();
    ASSERT_TRUE(outer->Load(StringToGuid(kNote)));
    outer->RemoveKeyValue("a");
    outer->RemoveKeyValue("b");
    outer->SetKeyValue("b", "outer b");

    const auto inner = boost::make_shared<Database>(*m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
    CreateVaultSchema(*inner);
    const auto innerJournal = boost::make_shared<Journal>();
    innerJournal->SetCreatorJournal(m_journal);
    const boost::shared_ptr<NoteImpl> note = MakeNote({inner, m_memory, m_file}, innerJournal);
    ASSERT_TRUE(note->Load(StringToGuid(kNote)));
    using KeyValues = std::vector<std::pair<std::string, std::string>>;
    EXPECT_FALSE(note->HasKeyValue("a"));
    EXPECT_EQ(note->GetKeyValue("b", ""), "outer b");
    EXPECT_EQ(note->GetKeyValues(), (KeyValues{{"b", "outer b"}}));

    note->RemoveKeyValue("b");
    EXPECT_FALSE(note->HasKeyValue("b"));
    EXPECT_TRUE(note->GetKeyValues().empty());
    EXPECT_EQ(outer->GetKeyValue("b", ""), "outer b");
    EXPECT_EQ(Pairs(*m_file, kNote), (Table{{"a", "file a"}, {"b", "file b"}}));
}

TEST_F(EntryTest, LoadCopiesAnEntryThatOnlyTheParentHoldsOnce) {
    StoreOnFile(kNote, "from file");
    Recorder<INote> sink;
    m_notes->Subscribe(&sink, nullptr, true);
    const Table fileEntry = EntryRows(*m_file, kNote);

    const boost::shared_ptr<NoteImpl> note = MakeNote();
    ASSERT_TRUE(note->Load(StringToGuid(kNote)));
    EXPECT_EQ(note->GetName(), "from file");
    EXPECT_EQ(note->GetGuid(), StringToGuid(kNote));
    EXPECT_EQ(EntryRows(*m_memory, kNote), fileEntry);
    EXPECT_EQ(NoteRows(*m_memory, kNote), NoteRows(*m_file, kNote));
    EXPECT_EQ(m_journal->GetCopiedGuids(), std::set<std::string>{kNote});
    EXPECT_TRUE(sink.heard.empty());

    // Now the working connection holds it: nothing is copied again.
    vault_test::StatementTrace memoryTrace(*m_memory);
    vault_test::StatementTrace fileTrace(*m_file);
    const boost::shared_ptr<NoteImpl> again = MakeNote();
    ASSERT_TRUE(NoteImpl::LoadFromConnections(*again, StringToGuid(kNote)));
    EXPECT_EQ(again->GetName(), "from file");
    EXPECT_EQ(memoryTrace.Statements(),
              (std::vector<std::string>{
                  "SELECT entries.guid,entries.entry_table,entries.date_modified,entries.date_deleted,entries.is_"
                  "deleted,entries.is_synchronized FROM entries WHERE ((entries.guid=='" +
                      kNote + "')AND(entries.entry_table=='secure_memos'))",
                  "SELECT secure_memos.guid,secure_memos.name,secure_memos.content,secure_memos.parent_group FROM "
                  "secure_memos WHERE (secure_memos.guid=='" + kNote + "')"}));
    EXPECT_TRUE(fileTrace.Statements().empty());
    EXPECT_EQ(m_journal->GetCopiedGuids(), std::set<std::string>{kNote});
}

TEST_F(EntryTest, LoadDoesNotBringBackWhatTheWorkingCopyDeleted) {
    StoreOnFile(kNote, "from file");
    const boost::shared_ptr<NoteImpl> note = MakeNote();
    ASSERT_TRUE(note->Load(StringToGuid(kNote)));
    note->Delete();

    EXPECT_FALSE(MakeNote()->Load(StringToGuid(kNote)));
    EXPECT_TRUE(EntryRows(*m_memory, kNote).empty());
    EXPECT_FALSE(NoteRows(*m_file, kNote).empty());  // the parent keeps it until the copy is written back
    // Without a journal nothing is known of removals: the parent's row is found.
    EXPECT_TRUE(MakeNote(Connections(), nullptr)->Load(StringToGuid(kNote)));
}

TEST_F(EntryTest, LoadAnswersFalseAndWritesNothingWhenNoConnectionHoldsTheEntry) {
    StoreOnFile(kOther, "other");
    // An entries row of another kind under the GUID, and an entries row whose kind row is
    // missing on the working connection while the parent holds the whole entry.
    entries::Entry groupEntry{kNote, "groups", "", "", 0, 0};
    dao_details::RowBinding(*m_memory, groupEntry).Insert();
    entries::Entry orphan{kOther, "secure_memos", "", "", 0, 0};
    dao_details::RowBinding(*m_memory, orphan).Insert();
    const int before = vault_test::CountRows(*m_memory, "SELECT * FROM entries");

    for (const std::string& guid : {kNote, kOther, std::string("0c000000-0000-4000-8000-000000000003")}) {
        const boost::shared_ptr<NoteImpl> note = MakeNote();
        EXPECT_FALSE(note->Load(StringToGuid(guid))) << guid;
    }
    EXPECT_EQ(vault_test::CountRows(*m_memory, "SELECT * FROM entries"), before);
    EXPECT_TRUE(NoteRows(*m_memory, kOther).empty());
    EXPECT_TRUE(m_journal->GetCopiedGuids().empty());

    EXPECT_FALSE(MakeNote(ConnectionList{}, m_journal)->Load(StringToGuid(kOther)));
}

TEST_F(EntryTest, AGoneConnectionIsAnAccessViolation) {
    boost::weak_ptr<Database> gone;
    {
        const boost::shared_ptr<Database> closed = boost::make_shared<Database>(*m_memory);
        gone = closed;
    }
    StoreOnFile(kOther, "on file");

    // A gone parent stops a walk that reaches it.
    const boost::shared_ptr<NoteImpl> withGoneParent = MakeNote({m_memory, gone}, m_journal);
    EXPECT_THROW(withGoneParent->Load(StringToGuid(kOther)), DaoAccessViolationException);
    EXPECT_THROW(withGoneParent->GetKeyValues(), DaoAccessViolationException);

    // A gone working connection fails every storage operation; the object still works.
    const boost::shared_ptr<NoteImpl> note = MakeNote({gone, m_file}, m_journal);
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"Create", [&] { note->Create(StringToGuid(kNote)); }},
        {"Load", [&] { note->Load(StringToGuid(kOther)); }},
        {"Flush", [&] { note->Flush(); }},
        {"Delete", [&] { note->Delete(); }},
        {"SetKeyValue", [&] { note->SetKeyValue("k", "v"); }},
        {"RemoveKeyValue", [&] { note->RemoveKeyValue("k"); }},
        {"HasKeyValue", [&] { note->HasKeyValue("k"); }},
        {"GetKeyValue", [&] { note->GetKeyValue("k", ""); }},
        {"GetKeyValues", [&] { note->GetKeyValues(); }},
    };
    for (const auto& [name, operation] : operations) {
        try {
            operation();
            ADD_FAILURE() << name << ": no exception";
        } catch (const DaoAccessViolationException& e) {
            EXPECT_STREQ(e.what(), "Access violation") << name;
        }
    }
    note->SetName("still");
    note->SetDeleted(true);
    EXPECT_EQ(note->GetName(), "still");
    EXPECT_TRUE(note->IsDeleted());
    EXPECT_FALSE(note->IsSynchronized());
}

TEST_F(EntryTest, AnEmptyConnectionListHasNoWorkingConnection) {
    const boost::shared_ptr<NoteImpl> note = MakeNote(ConnectionList{}, m_journal);
    EXPECT_THROW(note->Create(StringToGuid(kNote)), std::out_of_range);
    EXPECT_THROW(note->Flush(), std::out_of_range);
    EXPECT_THROW(note->Delete(), std::out_of_range);
    EXPECT_THROW(note->SetKeyValue("k", "v"), std::out_of_range);
    EXPECT_FALSE(note->HasKeyValue("k"));
    EXPECT_EQ(note->GetKeyValue("k", "d"), "d");
    EXPECT_TRUE(note->GetKeyValues().empty());
    note->SetSynchronized(true);
    note->RemoveKeyValue("k");
    EXPECT_FALSE(note->IsSynchronized());
}

TEST_F(EntryTest, AnEntryThatNoSharedPointerOwnsCannotPost) {
    NoteImpl note(Connections(), m_notes, m_journal);
    EXPECT_THROW(note.Create(StringToGuid(kNote)), boost::bad_weak_ptr);
    // The statements ran before.
    EXPECT_EQ(EntryRows(*m_memory, kNote).size(), 1u);
    EXPECT_EQ(NoteRows(*m_memory, kNote).size(), 1u);
}

TEST_F(EntryTest, EntriesOfTwoKindsUnderOneGuidKeepTheirOwnRowsAndPairs) {
    using BookmarkNote = entry_test::NamedEntry<bookmarks::Bookmark>;
    const boost::shared_ptr<NoteImpl> note = MakeNote();
    note->SetName("note");
    note->Create(StringToGuid(kNote));
    note->SetKeyValue("key", "of the note");
    const boost::shared_ptr<BookmarkNote> bookmark = boost::make_shared<BookmarkNote>(Connections(), m_notes, m_journal);
    bookmark->SetName("bookmark");
    bookmark->Create(StringToGuid(kNote));
    EXPECT_FALSE(bookmark->HasKeyValue("key"));
    bookmark->SetKeyValue("key", "of the bookmark");

    note->SetDeleted(true);
    note->Flush();
    EXPECT_EQ(Rows(*m_memory, "SELECT entry_table, is_deleted FROM entries WHERE guid = '" + kNote + "' ORDER BY entry_table"),
              (Table{{"bookmarks", "0"}, {"secure_memos", "1"}}));
    EXPECT_EQ(note->GetKeyValue("key", ""), "of the note");
    EXPECT_EQ(bookmark->GetKeyValue("key", ""), "of the bookmark");

    note->Delete();
    EXPECT_EQ(Rows(*m_memory, "SELECT entry_table FROM entries WHERE guid = '" + kNote + "'"), (Table{{"bookmarks"}}));
    const std::vector<std::pair<std::string, std::string>> bookmarkPairs{{"key", "of the bookmark"}};
    EXPECT_EQ(bookmark->GetKeyValues(), bookmarkPairs);
    const boost::shared_ptr<BookmarkNote> loaded = boost::make_shared<BookmarkNote>(Connections(), m_notes, m_journal);
    ASSERT_TRUE(loaded->Load(StringToGuid(kNote)));
    EXPECT_EQ(loaded->GetName(), "bookmark");
}

TEST_F(EntryTest, ACopyOfAnotherEntrysRowsIsCreatedUnderNewBindings) {
    StoreOnFile(kNote, "original");
    const boost::shared_ptr<NoteImpl> source = MakeNote({m_file}, nullptr);
    ASSERT_TRUE(source->Load(StringToGuid(kNote)));
    source->SetSynchronized(true);
    source->SetDeleted(true);
    source->SetSynchronized(true);

    const boost::shared_ptr<NoteImpl> copy =
        boost::make_shared<NoteImpl>(source->GetEntryRow(), source->GetRow(), ConnectionList{m_memory}, m_notes, m_journal);
    EXPECT_EQ(copy->GetEntryRow().entry_table, "secure_memos");
    copy->Create(copy->GetGuid());
    EXPECT_EQ(EntryRows(*m_memory, kNote),
              (Table{{kNote, "secure_memos", source->GetEntryRow().date_modified, source->GetEntryRow().date_deleted,
                      "1", "1"}}));
    EXPECT_EQ(NoteRows(*m_memory, kNote), (Table{{kNote, "original", "", ""}}));

    // Copied again over rows that are there: the insert fails with code 19 and a Flush of
    // the same copy writes its rows instead, as the in-memory copy does it.
    source->SetName("changed");
    const boost::shared_ptr<NoteImpl> second =
        boost::make_shared<NoteImpl>(source->GetEntryRow(), source->GetRow(), ConnectionList{m_memory}, m_notes, m_journal);
    try {
        second->Create(second->GetGuid());
        FAIL() << "no exception";
    } catch (const vlt::crypto::sqlite::SQLite3Exception& e) {
        EXPECT_EQ(e.GetCode(), 19);
    }
    second->Flush();
    EXPECT_EQ(NoteRows(*m_memory, kNote), (Table{{kNote, "changed", "", ""}}));
    EXPECT_EQ(EntryRows(*m_memory, kNote)[0][5], "0");
}

}  // namespace
