// The identities database with its identities and sections on an in-memory working copy over
// the vault file: creation with the data section, one data section per identity, the exact
// statements of the listings and look-ups, the cascades down to sections and records, client
// subscriptions and the database's own subscriptions.

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/identities_database.h"
#include "dao/identity_impl.h"
#include "dao/secure_memos_database.h"
#include "record_database_test_support.h"
#include "statement_trace.h"

namespace {

using namespace vlt::dao;
using record_test::Guids;
using record_test::MarkDeletedAndSynchronized;

const std::string kData = "Identity_Identity";
const std::string kCard = "Identity_CreditCard";
const std::string kBank = "Identity_BankAccount";
const Guid kA = StringToGuid("a0000000-0000-4000-8000-000000000001");
const Guid kB = StringToGuid("0b000000-0000-4000-8000-000000000002");
const Guid kC = StringToGuid("c0000000-0000-4000-8000-000000000003");
const Guid kD = StringToGuid("0d000000-0000-4000-8000-000000000004");
const Guid kE = StringToGuid("e0000000-0000-4000-8000-000000000005");

class IdentitiesDatabaseTest : public record_test::RecordDatabaseFixture<IdentitiesDatabase> {
protected:
    std::string EntryColumn(const Guid& guid, const std::string& column) {
        return ColumnOf(*m_memory, "entries", column, guid);
    }
};

TEST_F(IdentitiesDatabaseTest, ANewIdentityComesWithItsDataSection) {
    vault_test::StatementTrace trace(*m_memory);
    const auto identity = m_db->CreateIdentity("O'Brien", Guid{});
    const std::vector<std::string> statements = trace.Take();
    const Guid guid = identity->GetGuid();
    EXPECT_EQ(guid.version(), Guid::version_random_number_based);
    EXPECT_FALSE(identity->IsActive());
    const std::vector<Guid> sections = m_db->GetAllIdentitySectionGuids(false);
    ASSERT_EQ(sections.size(), 1u);
    const auto section = m_db->GetIdentitySection(sections[0]);
    EXPECT_EQ(section->GetType(), kData);
    EXPECT_EQ(section->GetName(), "");
    EXPECT_EQ(section->GetIdentity(), guid);
    EXPECT_EQ(section->GetGuid().version(), Guid::version_random_number_based);
    const std::string g = GuidToString(guid);
    const std::string s = GuidToString(sections[0]);
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[1], "INSERT INTO identities(guid,name,is_active) VALUES ('" + g + "','O''Brien','0')");
    EXPECT_EQ(statements[3], "INSERT INTO identity_sections(guid,name,type,identity) VALUES ('" + s +
                                 "','','Identity_Identity','" + g + "')");

    // A given GUID is used; the data section still gets a random one.
    const auto given = m_db->CreateIdentity("given", kA);
    EXPECT_EQ(given->GetGuid(), kA);
    EXPECT_EQ(given->GetSectionGuidsByType(kData, false).size(), 1u);
    EXPECT_NE(given->GetSectionGuidsByType(kData, false)[0], kA);
}

TEST_F(IdentitiesDatabaseTest, AnIdentityKeepsOneDataSection) {
    const auto identity = m_db->CreateIdentity("id", kA);
    const Guid first = identity->GetSectionGuidByType(kData, false);
    m_db->CreateIdentityRecord("Identity_Person_FirstName", "Ann", first, kB);
    MarkDeletedAndSynchronized(m_db->CreateIdentitySection(kData, "marked", kA, kC));

    const auto second = m_db->CreateIdentitySection(kData, "second", kA, Guid{});
    // The earlier data sections, the marked one too, are gone with their records.
    EXPECT_EQ(identity->GetSectionGuids(false), std::vector<Guid>{second->GetGuid()});
    EXPECT_FALSE(m_db->GetIdentityRecord(kB));
    EXPECT_FALSE(m_db->GetIdentitySection(kC));

    // Other types pile up; a type that differs in case is another type.
    m_db->CreateIdentitySection(kCard, "card 1", kA, Guid{});
    m_db->CreateIdentitySection(kCard, "card 2", kA, Guid{});
    m_db->CreateIdentitySection("identity_identity", "odd", kA, Guid{});
    EXPECT_EQ(identity->GetSectionGuidsByType(kCard, true).size(), 2u);
    EXPECT_EQ(identity->GetSectionGuids(true).size(), 4u);
    // A data section for an identity that does not load removes nothing and is made.
    EXPECT_TRUE(m_db->CreateIdentitySection(kData, "", kE, Guid{}));
}

TEST_F(IdentitiesDatabaseTest, IdentityRowAndActiveFlag) {
    const auto identity = m_db->CreateIdentity("name", kA);
    identity->SetActive(true);
    EXPECT_EQ(ColumnOf(*m_memory, "identities", "is_active", kA), "0");
    vault_test::StatementTrace trace(*m_memory);
    identity->Flush();
    const std::string a = GuidToString(kA);
    EXPECT_EQ(trace.Take().at(1),
              "UPDATE identities SET guid='" + a + "',name='name',is_active='1' WHERE (identities.guid=='" + a + "')");
    m_memory->Execute("UPDATE identities SET is_active='7'");
    EXPECT_TRUE(m_db->GetIdentity(kA)->IsActive());
    EXPECT_EQ(trace.Take().at(2), "SELECT identities.guid,identities.name,identities.is_active FROM identities WHERE "
                                  "(identities.guid=='" + a + "')");
    m_memory->Execute("UPDATE identities SET is_active='no'");
    EXPECT_THROW(m_db->GetIdentity(kA), std::logic_error);
}

TEST_F(IdentitiesDatabaseTest, SectionSettersStampAndFlushWritesTheRow) {
    m_db->CreateIdentity("id", kA);
    const auto section = m_db->CreateIdentitySection(kCard, "card", kA, kB);
    const PosixTime old(boost::gregorian::date(2001, 1, 1));
    const std::vector<std::function<void()>> setters = {
        [&] { section->SetName("it's mine"); }, [&] { section->SetType(kBank); }, [&] { section->SetIdentity(kC); }};
    for (const auto& set : setters) {
        section->SetModifiedTime(old);
        section->SetSynchronized(true);
        set();
        EXPECT_GT(section->GetModifiedTime(), old);
        EXPECT_FALSE(section->IsSynchronized());
    }
    EXPECT_EQ(m_db->GetIdentitySection(kB)->GetName(), "card");
    vault_test::StatementTrace trace(*m_memory);
    section->Flush();
    const std::string b = GuidToString(kB);
    EXPECT_EQ(trace.Take().at(1), "UPDATE identity_sections SET guid='" + b + "',name='it''s mine',type='" + kBank +
                                      "',identity='" + GuidToString(kC) + "' WHERE (identity_sections.guid=='" + b +
                                      "')");
    const auto loaded = m_db->GetIdentitySection(kB);
    EXPECT_EQ(loaded->GetType(), kBank);
    EXPECT_EQ(loaded->GetIdentity(), kC);
    m_memory->Execute("UPDATE identity_sections SET identity=''");
    EXPECT_TRUE(m_db->GetIdentitySection(kB)->GetIdentity().is_nil());
}

TEST_F(IdentitiesDatabaseTest, LookUpsOfSectionsAndRecordsSendTheirExactStatements) {
    const auto identity = m_db->CreateIdentity("id", kA);
    const auto section = m_db->CreateIdentitySection(kCard, "card", kA, kB);
    m_db->CreateIdentityRecord("Identity_CreditCard_Pin", "1234", kB, kC);
    const std::string a = GuidToString(kA);
    const std::string b = GuidToString(kB);

    vault_test::StatementTrace trace(*m_memory);
    EXPECT_EQ(identity->GetSectionGuids(true).size(), 2u);
    EXPECT_EQ(identity->GetSectionGuidsByType("Identity_CreditCard", true), std::vector<Guid>{kB});
    EXPECT_EQ(identity->GetSectionGuidByType("it's", true), Guid{});
    EXPECT_EQ(section->GetRecordGuids(true), std::vector<Guid>{kC});
    EXPECT_EQ(section->GetRecordGuidByType("Identity_CreditCard_Pin", true), kC);
    EXPECT_EQ(section->GetRecordGuidByType("Identity_CreditCard_PIN", true), Guid{});
    const std::string sections = "SELECT identity_sections.guid,entries.is_deleted FROM identity_sections,entries WHERE ";
    const std::string records = "SELECT identity_records.guid,entries.is_deleted FROM identity_records,entries WHERE ";
    const std::vector<std::string> expected = {
        sections + "((entries.guid==identity_sections.guid)AND(identity_sections.identity=='" + a + "'))",
        sections + "(((entries.guid==identity_sections.guid)AND(identity_sections.identity=='" + a +
            "'))AND(identity_sections.type=='Identity_CreditCard'))",
        sections + "(((entries.guid==identity_sections.guid)AND(identity_sections.identity=='" + a +
            "'))AND(identity_sections.type=='it''s'))",
        records + "((entries.guid==identity_records.guid)AND(identity_records.identity_section=='" + b + "'))",
        records + "(((entries.guid==identity_records.guid)AND(identity_records.identity_section=='" + b +
            "'))AND(identity_records.type=='Identity_CreditCard_Pin'))",
        records + "(((entries.guid==identity_records.guid)AND(identity_records.identity_section=='" + b +
            "'))AND(identity_records.type=='Identity_CreditCard_PIN'))",
    };
    EXPECT_EQ(trace.Statements(), expected);

    // A fresh identity has no GUID text: it finds the sections that name nobody.
    const auto fresh = boost::make_shared<IdentityImpl>(Connections(), m_center->List<NotificationCenter::kIdentities>(),
                                                        m_journal);
    EXPECT_TRUE(fresh->GetSectionGuids(false).empty());
    m_memory->Execute("UPDATE identity_sections SET identity='' WHERE guid='" + b + "'");
    EXPECT_EQ(fresh->GetSectionGuids(false), std::vector<Guid>{kB});
}

TEST_F(IdentitiesDatabaseTest, SectionLookUpsOverTheWorkingCopyAndTheFile) {
    // On the file: an identity with a card section kB; the working copy copies kB in and
    // marks it deleted.
    const auto fileDb = MakeDatabase({m_file}, nullptr);
    fileDb->CreateIdentity("id", kA);
    fileDb->CreateIdentitySection(kCard, "card", kA, kB);
    const auto copied = m_db->GetIdentitySection(kB);
    copied->SetDeleted(true);
    copied->Flush();
    // The identity itself stays on the file.
    const auto identity = m_db->GetIdentity(kA);
    EXPECT_TRUE(identity->GetSectionGuidsByType(kCard, true).empty());
    EXPECT_EQ(identity->GetSectionGuidsByType(kCard, false), std::vector<Guid>{kB});
    EXPECT_EQ(identity->GetSectionGuidByType(kCard, true), Guid{});

    // Without the journal the file's undeleted copy answers the single look-up (the listing
    // keeps the working copy's verdict).
    const auto noJournal = MakeDatabase(Connections(), nullptr);
    const auto identityWithoutJournal = noJournal->GetIdentity(kA);
    EXPECT_EQ(identityWithoutJournal->GetSectionGuidByType(kCard, true), kB);
    EXPECT_TRUE(identityWithoutJournal->GetSectionGuidsByType(kCard, true).empty());
}

TEST_F(IdentitiesDatabaseTest, ListingsSendTheirExactStatements) {
    m_db->CreateIdentity("it's", kA)->SetKeyValue("k", "v");
    const auto active = m_db->CreateIdentity("Active", kB);
    active->SetActive(true);
    active->Flush();
    m_db->CreateIdentitySection(kCard, "card", kA, kC);
    m_db->CreateIdentityRecord("Identity_CreditCard_Pin", "1", kC, kD);
    SecureMemosDatabase memos(Connections(), m_center, m_journal);
    memos.CreateSecureMemo("memo", Guid{}, kE)->SetKeyValue("k", "v");

    vault_test::StatementTrace trace(*m_memory);
    EXPECT_EQ(m_db->GetAllIdentityGuids(true), (std::vector<Guid>{kB, kA}));
    EXPECT_EQ(m_db->GetAllIdentitySectionGuids(true).size(), 3u);
    EXPECT_EQ(m_db->GetAllIdentityRecordGuids(true), std::vector<Guid>{kD});
    EXPECT_EQ(m_db->FindIdentityGuidsByName("it's", true), std::vector<Guid>{kA});
    EXPECT_TRUE(m_db->FindIdentityGuidsByName("active", true).empty());
    EXPECT_EQ(m_db->FindIdentitySectionGuidsByType(kCard, true), std::vector<Guid>{kC});
    EXPECT_EQ(m_db->FindIdentityGuidsByActive(true, true), std::vector<Guid>{kB});
    EXPECT_EQ(m_db->FindIdentityGuidsByActive(false, true), std::vector<Guid>{kA});
    EXPECT_EQ(m_db->FindEntryGuidsByKey("k", true), (std::vector<Guid>{kA, kE}));
    EXPECT_EQ(m_db->FindEntryGuidsHavingKey("k", true), (std::vector<Guid>{kA, kE}));
    const std::string join = "((entries.guid==identities.guid)";
    const std::vector<std::string> expected = {
        "SELECT identities.guid,entries.is_deleted FROM identities,entries WHERE (entries.guid==identities.guid)",
        "SELECT identity_sections.guid,entries.is_deleted FROM identity_sections,entries WHERE "
        "(entries.guid==identity_sections.guid)",
        "SELECT identity_records.guid,entries.is_deleted FROM identity_records,entries WHERE "
        "(entries.guid==identity_records.guid)",
        "SELECT identities.guid,entries.is_deleted FROM identities,entries WHERE " + join +
            "AND(identities.name=='it''s'))",
        "SELECT identities.guid,entries.is_deleted FROM identities,entries WHERE " + join +
            "AND(identities.name=='active'))",
        "SELECT identity_sections.guid,entries.is_deleted FROM identity_sections,entries WHERE "
        "((entries.guid==identity_sections.guid)AND(identity_sections.type=='Identity_CreditCard'))",
        "SELECT identities.guid,identities.is_active,entries.is_deleted FROM identities,entries WHERE " + join +
            "AND(identities.is_active=='1'))",
        "SELECT identities.guid,identities.is_active,entries.is_deleted FROM identities,entries WHERE " + join +
            "AND(identities.is_active=='0'))",
        "SELECT entry_keyvalues.guid,entries.is_deleted FROM entry_keyvalues,entries WHERE "
        "((entries.guid==entry_keyvalues.guid)AND(entry_keyvalues.key=='k'))",
        "SELECT entry_keyvalues.guid,entries.is_deleted FROM entry_keyvalues,entries WHERE "
        "((entries.guid==entry_keyvalues.guid)AND(entry_keyvalues.key=='k'))",
    };
    EXPECT_EQ(trace.Statements(), expected);

    // Marked deleted: left out with excludeDeleted only.
    active->SetDeleted(true);
    active->Flush();
    EXPECT_TRUE(m_db->FindIdentityGuidsByActive(true, true).empty());
    EXPECT_EQ(m_db->FindIdentityGuidsByActive(true, false), std::vector<Guid>{kB});
}

TEST_F(IdentitiesDatabaseTest, MarkingAnIdentityDeletedMarksItsSectionsAndTheirRecords) {
    const auto identity = m_db->CreateIdentity("id", kA);
    const Guid data = identity->GetSectionGuidByType(kData, true);
    m_db->CreateIdentityRecord("Identity_Person_FirstName", "Ann", data, kB);
    MarkDeletedAndSynchronized(m_db->CreateIdentityRecord("Identity_Person_LastName", "Lee", data, kC));
    MarkDeletedAndSynchronized(m_db->CreateIdentitySection(kBank, "old bank", kA, kD));
    MarkDeletedAndSynchronized(m_db->CreateIdentityRecord("Identity_BankAccount_Swift", "X", kD, kE));

    identity->SetName("renamed");
    identity->Flush();
    EXPECT_EQ(EntryColumn(data, "is_deleted"), "0");

    identity->SetDeleted(true);
    identity->Flush();
    EXPECT_EQ(EntryColumn(data, "is_deleted"), "1");
    EXPECT_EQ(EntryColumn(kB, "is_deleted"), "1");
    // A record already marked is marked again through its section (its synchronization mark
    // is cleared); a section already marked is left alone with its records.
    EXPECT_EQ(EntryColumn(kC, "is_synchronized"), "0");
    EXPECT_EQ(EntryColumn(kD, "is_synchronized"), "1");
    EXPECT_EQ(EntryColumn(kE, "is_synchronized"), "1");

    // Unmarking restores nothing below.
    identity->SetDeleted(false);
    identity->Flush();
    EXPECT_EQ(EntryColumn(data, "is_deleted"), "1");
}

TEST_F(IdentitiesDatabaseTest, DeletingAnIdentityOrASectionTakesWhatIsBelowIt) {
    const auto identity = m_db->CreateIdentity("id", kA);
    const Guid data = identity->GetSectionGuidByType(kData, true);
    m_db->CreateIdentityRecord("Identity_Person_FirstName", "Ann", data, kB);
    MarkDeletedAndSynchronized(m_db->CreateIdentitySection(kCard, "card", kA, kC));
    m_db->CreateIdentityRecord("Identity_CreditCard_Pin", "1234", kC, kD);
    const auto other = m_db->CreateIdentity("other", kE);

    // A section alone: its records go with it.
    const auto dataSection = m_db->GetIdentitySection(data);
    dataSection->Delete();
    EXPECT_FALSE(m_db->GetIdentityRecord(kB));
    EXPECT_TRUE(m_db->GetIdentityRecord(kD));

    identity->Delete();
    EXPECT_TRUE(m_db->GetAllIdentityRecordGuids(false).empty());
    EXPECT_EQ(m_db->GetAllIdentitySectionGuids(false), other->GetSectionGuids(false));
    EXPECT_EQ(m_db->GetAllIdentityGuids(false), std::vector<Guid>{kE});
    const std::set<Guid> sections{kC, data};
    EXPECT_EQ(m_journal->GetRecords(Journal::kRemoval, "identity_sections"),
              std::vector<Guid>(sections.begin(), sections.end()));
    EXPECT_EQ(m_journal->GetRecords(Journal::kRemoval, "identity_records"), (std::vector<Guid>{kB, kD}));
    // The deleted object still finds nothing more.
    EXPECT_TRUE(identity->GetSectionGuids(false).empty());
}

TEST_F(IdentitiesDatabaseTest, OnlyItsOwnWorkingConnectionsChangesAreCarriedDown) {
    // An identity stored on the file and deleted there through entries of its own.
    {
        const auto fileDb = MakeDatabase({m_file}, nullptr);
        fileDb->CreateIdentity("file", kA);
    }
    const auto identity = boost::make_shared<IdentityImpl>(
        ConnectionList{m_file}, m_center->List<NotificationCenter::kIdentities>(), nullptr);
    ASSERT_TRUE(identity->Load(kA));
    identity->Delete();
    EXPECT_EQ(entry_test::Rows(*m_file, "SELECT guid FROM identity_sections").size(), 1u);

    // After the database is gone, its working copy's deletions are not carried down either.
    const auto copy = m_db->CreateIdentity("copy", kB);
    m_db.reset();
    copy->Delete();
    EXPECT_EQ(entry_test::Rows(*m_memory, "SELECT guid FROM identity_sections").size(), 1u);
}

TEST_F(IdentitiesDatabaseTest, ClientSubscriptions) {
    entry_test::Recorder<IIdentity> identities;
    entry_test::Recorder<IIdentitySection> sections;
    entry_test::Recorder<IIdentityRecord> records;
    m_db->SubscribeIdentityEvents(&identities);
    m_db->SubscribeIdentitySectionEvents(&sections);
    m_db->SubscribeIdentityRecordEvents(&records);
    try {
        m_db->SubscribeIdentitySectionEvents(&sections);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Events already subscribed");
    }
    try {
        m_db->SubscribeIdentityEvents(nullptr);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Null pointer argument");
    }
    m_center->BeginDeferring();
    const auto identity = m_db->CreateIdentity("id", kA);
    m_db->CreateIdentityRecord("Identity_Person_FirstName", "Ann", identity->GetSectionGuidByType(kData, true), kB);
    identity->Delete();
    EXPECT_TRUE(identities.heard.empty());
    m_center->EndDeferring(true);
    EXPECT_EQ(identities.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Deleted}));
    EXPECT_EQ(sections.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Deleted}));
    EXPECT_EQ(records.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Deleted}));

    m_db->UnsubscribeIdentityEvents(&identities);
    m_db->UnsubscribeIdentitySectionEvents(&sections);
    m_db->UnsubscribeIdentityRecordEvents(&records);
    m_db->UnsubscribeIdentityRecordEvents(&records);
    m_db->CreateIdentity("later", kC);
    EXPECT_EQ(identities.heard.size(), 2u);
    EXPECT_EQ(sections.heard.size(), 2u);
}

TEST_F(IdentitiesDatabaseTest, ConstructionNeedsTheWorkingConnection) {
    EXPECT_THROW(MakeDatabase({}, nullptr), std::out_of_range);
    boost::weak_ptr<Database> gone;
    {
        const auto connection = boost::make_shared<Database>(*m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
        gone = connection;
    }
    EXPECT_THROW(MakeDatabase({gone}, nullptr), DaoAccessViolationException);
    // CreateTables on a connection without the tables makes them, once more harmlessly.
    const auto bare = boost::make_shared<Database>(*m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
    bare->CreateTable(entries::Entry{}, 1);
    const auto db = MakeDatabase({bare}, nullptr);
    db->CreateTables();
    db->CreateTables();
    EXPECT_EQ(entry_test::Rows(*bare, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
              (record_test::Table{{"entries"}, {"identities"}, {"identity_records"}, {"identity_sections"}}));
}

}  // namespace
