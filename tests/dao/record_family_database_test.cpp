// The bank-card and the address family on real vault connections: an in-memory working
// connection over the vault file, the family's database over both (with the working copy's
// journal) and over the file alone, sharing one notification center. Every test runs for
// both families; the statements are the bank-card texts, renamed for the addresses.

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/addresses_database.h"
#include "dao/bank_cards_database.h"
#include "dao/column_text.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "entry_test_support.h"
#include "record_database_test_support.h"
#include "statement_trace.h"

namespace {

using namespace vlt::dao;
using entry_test::Recorder;
using entry_test::Rows;
using Table = std::vector<std::vector<std::string>>;

PosixTime Now() { return boost::posix_time::second_clock::universal_time(); }

// The bank-card family under the names of its database.
struct BankCards {
    using Family = BankCardFamily;
    using Database = BankCardsDatabase;
    using Entry = IBankCard;
    static constexpr const char* kRoot = "c402a4ad-26dd-4e92-872b-643e822cc508";
    static constexpr const char* kOtherRoot = "f7e74635-0854-44f2-a430-6aff1a469de6";

    // A statement of the bank-card Parts as this family writes it.
    static std::string Sql(const std::string& text) { return text; }

    static auto Add(Database& db, const std::string& name, const Guid& parent, const Guid& guid) {
        return db.AddBankCard(name, parent, guid);
    }
    static auto AddGroup(Database& db, const Guid& parent, const std::string& name, const Guid& guid) {
        return db.AddGroup(parent, name, guid);
    }
    static auto AddRecord(Database& db, const std::string& type, const std::string& value, const Guid& owner,
                          const Guid& guid) {
        return db.AddBankCardRecord(type, value, owner, guid);
    }
    static auto Get(Database& db, const Guid& guid) { return db.GetBankCard(guid); }
    static auto GetRecord(Database& db, const Guid& guid) { return db.GetBankCardRecord(guid); }
    static auto GetGroup(Database& db, const Guid& guid) { return db.GetGroup(guid); }
    static auto All(Database& db, bool skip) { return db.GetAllBankCards(skip); }
    static auto AllGroups(Database& db, bool skip) { return db.GetAllGroups(skip); }
    static auto AllRecords(Database& db, bool skip) { return db.GetAllBankCardRecords(skip); }
    static auto ByName(Database& db, const std::string& name, bool skip) { return db.FindBankCardsByName(name, skip); }
    static auto GroupsByName(Database& db, const std::string& name, bool skip) {
        return db.FindGroupsByName(name, skip);
    }
    static auto ByActive(Database& db, bool active, bool skip) { return db.FindBankCardsByActive(active, skip); }
    static auto Default(Database& db, bool skip) { return db.GetDefaultBankCard(skip); }
    static Guid FindRecord(const Entry& entry, const std::string& type, bool skip) {
        return entry.FindRecordByType(type, skip);
    }
    static void Subscribe(Database& db, IEvents<Entry>* sink) { db.SubscribeBankCardEvents(sink); }
    static void Subscribe(Database& db, IEvents<IEntryRecord>* sink) { db.SubscribeBankCardRecordEvents(sink); }
    static void Subscribe(Database& db, IEvents<IGroup>* sink) { db.SubscribeGroupEvents(sink); }
    static void Unsubscribe(Database& db, IEvents<Entry>* sink) { db.UnsubscribeBankCardEvents(sink); }
    static void Unsubscribe(Database& db, IEvents<IEntryRecord>* sink) { db.UnsubscribeBankCardRecordEvents(sink); }
    static void Unsubscribe(Database& db, IEvents<IGroup>* sink) { db.UnsubscribeGroupEvents(sink); }
};

// The address family under the names of its database.
struct Addresses {
    using Family = AddressFamily;
    using Database = AddressesDatabase;
    using Entry = IAddress;
    static constexpr const char* kRoot = "f7e74635-0854-44f2-a430-6aff1a469de6";
    static constexpr const char* kOtherRoot = "c402a4ad-26dd-4e92-872b-643e822cc508";

    static std::string Sql(std::string text) {
        Replace(text, "bank_card_records", "address_records");
        Replace(text, "bank_cards_groups", "address_groups");
        Replace(text, "bank_cards", "addresses");
        Replace(text, BankCards::kRoot, kRoot);
        return text;
    }

    static auto Add(Database& db, const std::string& name, const Guid& parent, const Guid& guid) {
        return db.CreateAddress(name, parent, guid);
    }
    static auto AddGroup(Database& db, const Guid& parent, const std::string& name, const Guid& guid) {
        return db.CreateAddressGroup(parent, name, guid);
    }
    static auto AddRecord(Database& db, const std::string& type, const std::string& value, const Guid& owner,
                          const Guid& guid) {
        return db.CreateAddressRecord(type, value, owner, guid);
    }
    static auto Get(Database& db, const Guid& guid) { return db.GetAddress(guid); }
    static auto GetRecord(Database& db, const Guid& guid) { return db.GetAddressRecord(guid); }
    static auto GetGroup(Database& db, const Guid& guid) { return db.GetAddressGroup(guid); }
    static auto All(Database& db, bool skip) { return db.GetAllAddresses(skip); }
    static auto AllGroups(Database& db, bool skip) { return db.GetAllAddressGroups(skip); }
    static auto AllRecords(Database& db, bool skip) { return db.GetAllAddressRecords(skip); }
    static auto ByName(Database& db, const std::string& name, bool skip) { return db.GetAddressesByName(name, skip); }
    static auto GroupsByName(Database& db, const std::string& name, bool skip) {
        return db.GetAddressGroupsByName(name, skip);
    }
    static auto ByActive(Database& db, bool active, bool skip) { return db.GetAddressesByActive(active, skip); }
    static auto Default(Database& db, bool skip) { return db.GetDefaultAddress(skip); }
    static Guid FindRecord(const Entry& entry, const std::string& type, bool skip) {
        return entry.FindRecord(type, skip);
    }
    template <typename Sink>
    static void Subscribe(Database& db, Sink* sink) {
        db.Subscribe(sink);
    }
    template <typename Sink>
    static void Unsubscribe(Database& db, Sink* sink) {
        db.Unsubscribe(sink);
    }

private:
    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
};

// Fixed GUIDs; their texts sort as listed.
const std::string k1 = "10000000-0000-4000-8000-000000000001";
const std::string k2 = "20000000-0000-4000-8000-000000000002";
const std::string k3 = "30000000-0000-4000-8000-000000000003";
const std::string k4 = "40000000-0000-4000-8000-000000000004";
const std::string k5 = "50000000-0000-4000-8000-000000000005";
const std::string k6 = "60000000-0000-4000-8000-000000000006";
const std::string k7 = "70000000-0000-4000-8000-000000000007";

Guid G(const std::string& text) { return StringToGuid(text); }

std::vector<Guid> Guids(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    std::vector<Guid> guids;
    for (const std::string& text : texts) guids.push_back(G(text));
    return guids;
}

template <typename F>
class RecordFamilyTest : public record_test::RecordDatabaseFixture<typename F::Database> {
protected:
    using Database = typename F::Database;
    using Entry = typename F::Entry;

    void SetUp() override {
        record_test::RecordDatabaseFixture<Database>::SetUp();
        m_fileDb = this->MakeDatabase(ConnectionList{this->m_file}, nullptr);
    }

    Guid Root() const { return G(F::kRoot); }

    Table Select(vlt::dao::Database& connection, const std::string& sql) { return Rows(connection, F::Sql(sql)); }

    // is_deleted of the entries row of guid on connection; "" when there is none.
    static std::string DeletedMark(vlt::dao::Database& connection, const std::string& guid) {
        return RecordFamilyTest::ColumnOf(connection, "entries", "is_deleted", G(guid));
    }

    // m_db: over the working connection and the file, with the journal.
    // Over the file alone, as the vault file's data-access object has it.
    boost::shared_ptr<Database> m_fileDb;
};

using Families = ::testing::Types<BankCards, Addresses>;
TYPED_TEST_SUITE(RecordFamilyTest, Families);

// The statements that are the family's own (the entries and key/value statements are the
// entry base's).
std::vector<std::string> FamilyStatements(const std::vector<std::string>& statements) {
    static const char* const kBase[] = {"INSERT INTO entries(", "UPDATE entries ", "DELETE FROM entries ",
                                        "DELETE FROM entry_keyvalues ", "SELECT entries."};
    std::vector<std::string> own;
    for (const std::string& statement : statements) {
        if (std::none_of(std::begin(kBase), std::end(kBase),
                         [&](const char* prefix) { return statement.rfind(prefix, 0) == 0; })) {
            own.push_back(statement);
        }
    }
    return own;
}

TYPED_TEST(RecordFamilyTest, EveryOperationWritesTheStatementsOfItsTables) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    vault_test::StatementTrace trace(*this->m_memory);
    const auto expect = [&](const std::vector<std::string>& texts) {
        std::vector<std::string> expected;
        for (const std::string& text : texts) expected.push_back(F::Sql(text));
        EXPECT_EQ(FamilyStatements(trace.Take()), expected);
    };
    const std::string root = F::kRoot;

    const auto group = F::AddGroup(db, this->Root(), "Trip's", G(k1));
    expect({"INSERT INTO groups(guid,group_table,name,comment,category) VALUES ('" + k1 + "','bank_cards','Trip''s','','0')",
            "INSERT INTO bank_cards_groups(guid,parent_group) VALUES ('" + k1 + "','" + root + "')"});

    const auto entry = F::Add(db, "O'Neil", G(k1), G(k2));
    expect({"INSERT INTO bank_cards(guid,name,parent_group,is_default,is_active) VALUES ('" + k2 + "','O''Neil','" + k1 +
            "','0','0')"});

    const auto record = F::AddRecord(db, "Type'1", "v", G(k2), G(k3));
    const std::vector<std::string> recordInsert = FamilyStatements(trace.Take());
    const std::string stored = this->Select(*this->m_memory, "SELECT value FROM bank_card_records")[0][0];
    trace.Take();
    EXPECT_EQ(recordInsert, std::vector<std::string>{F::Sql("INSERT INTO bank_card_records(guid,type,value,owner) VALUES ('" +
                                                            k3 + "','Type''1','" + stored + "','" + k2 + "')")});

    const auto loaded = F::Get(db, G(k2));
    ASSERT_TRUE(loaded);
    expect({"SELECT bank_cards.guid,bank_cards.name,bank_cards.parent_group,bank_cards.is_default,bank_cards.is_active "
            "FROM bank_cards WHERE (bank_cards.guid=='" + k2 + "')"});

    loaded->SetDefault(true);
    loaded->SetActive(true);
    loaded->Flush();
    expect({"UPDATE bank_cards SET guid='" + k2 + "',name='O''Neil',parent_group='" + k1 +
            "',is_default='1',is_active='1' WHERE (bank_cards.guid=='" + k2 + "')"});

    EXPECT_EQ(loaded->GetRecords(true), Guids({k3}));
    EXPECT_EQ(F::FindRecord(*loaded, "Type'1", true), G(k3));
    expect({"SELECT bank_card_records.guid,entries.is_deleted FROM bank_card_records,entries WHERE "
            "((entries.guid==bank_card_records.guid)AND(bank_card_records.owner=='" + k2 + "'))",
            "SELECT bank_card_records.guid,entries.is_deleted FROM bank_card_records,entries WHERE "
            "(((entries.guid==bank_card_records.guid)AND(bank_card_records.owner=='" + k2 +
                "'))AND(bank_card_records.type=='Type''1'))"});

    ASSERT_TRUE(F::GetRecord(db, G(k3)));
    record->SetOwner(G(k4));
    record->Flush();
    expect({"SELECT bank_card_records.guid,bank_card_records.type,bank_card_records.value,bank_card_records.owner "
            "FROM bank_card_records WHERE (bank_card_records.guid=='" + k3 + "')",
            "UPDATE bank_card_records SET guid='" + k3 + "',type='Type''1',value='" + stored + "',owner='" + k4 +
                "' WHERE (bank_card_records.guid=='" + k3 + "')"});

    const auto loadedGroup = F::GetGroup(db, G(k1));
    ASSERT_TRUE(loadedGroup);
    loadedGroup->SetComment("c");
    loadedGroup->Flush();
    EXPECT_EQ(loadedGroup->GetChildEntries(true), Guids({k2}));
    EXPECT_TRUE(loadedGroup->GetChildGroups(true).empty());
    expect({"SELECT groups.guid,groups.group_table,groups.name,groups.comment,groups.category FROM groups WHERE "
            "(groups.guid=='" + k1 + "')",
            "SELECT bank_cards_groups.guid,bank_cards_groups.parent_group FROM bank_cards_groups WHERE "
            "(bank_cards_groups.guid=='" + k1 + "')",
            "UPDATE groups SET guid='" + k1 + "',group_table='bank_cards',name='Trip''s',comment='c',category='0' WHERE "
            "(groups.guid=='" + k1 + "')",
            "UPDATE bank_cards_groups SET guid='" + k1 + "',parent_group='" + root +
                "' WHERE (bank_cards_groups.guid=='" + k1 + "')",
            "SELECT bank_cards.guid,entries.is_deleted FROM bank_cards,entries WHERE "
            "((entries.guid==bank_cards.guid)AND(bank_cards.parent_group=='" + k1 + "'))",
            "SELECT bank_cards_groups.guid,entries.is_deleted FROM bank_cards_groups,entries WHERE "
            "((entries.guid==bank_cards_groups.guid)AND(bank_cards_groups.parent_group=='" + k1 + "'))"});

    F::All(db, true);
    F::AllRecords(db, true);
    F::ByName(db, "Travel", true);
    F::ByActive(db, true, true);
    F::GroupsByName(db, "Travel", true);
    F::AllGroups(db, true);
    expect({"SELECT bank_cards.guid,entries.is_deleted FROM bank_cards,entries WHERE (entries.guid==bank_cards.guid)",
            "SELECT bank_card_records.guid,entries.is_deleted FROM bank_card_records,entries WHERE "
            "(entries.guid==bank_card_records.guid)",
            "SELECT bank_cards.guid,entries.is_deleted FROM bank_cards,entries WHERE "
            "((entries.guid==bank_cards.guid)AND(bank_cards.name=='Travel'))",
            "SELECT bank_cards.guid,bank_cards.is_active,entries.is_deleted FROM bank_cards,entries WHERE "
            "((entries.guid==bank_cards.guid)AND(bank_cards.is_active=='1'))",
            "SELECT groups.guid,entries.is_deleted FROM groups,entries WHERE "
            "(((entries.guid==groups.guid)AND(groups.name=='Travel'))AND(groups.group_table=='bank_cards'))",
            "SELECT groups.guid,entries.is_deleted FROM groups,entries WHERE "
            "(((entries.guid==groups.guid)AND(groups.guid!='c402a4ad-26dd-4e92-872b-643e822cc508'))AND"
            "(groups.group_table=='bank_cards'))"});

    // The default card is found on the working connection and loaded.
    EXPECT_EQ(F::Default(db, true)->GetGuid(), G(k2));
    expect({"SELECT bank_cards.guid,bank_cards.is_default,entries.is_deleted FROM bank_cards,entries WHERE "
            "((entries.guid==bank_cards.guid)AND(bank_cards.is_default=='1'))",
            "SELECT bank_cards.guid,bank_cards.name,bank_cards.parent_group,bank_cards.is_default,bank_cards.is_active "
            "FROM bank_cards WHERE (bank_cards.guid=='" + k2 + "')"});

    loaded->Delete();
    record->Delete();
    expect({"DELETE FROM bank_cards WHERE (bank_cards.guid=='" + k2 + "')",
            "DELETE FROM bank_card_records WHERE (bank_card_records.guid=='" + k3 + "')"});

    // The database hears the deletion and lists what lay in the group.
    loadedGroup->Delete();
    expect({"DELETE FROM groups WHERE (groups.guid=='" + k1 + "')",
            "DELETE FROM bank_cards_groups WHERE (bank_cards_groups.guid=='" + k1 + "')",
            "SELECT bank_cards.guid,entries.is_deleted FROM bank_cards,entries WHERE "
            "((entries.guid==bank_cards.guid)AND(bank_cards.parent_group=='" + k1 + "'))",
            "SELECT bank_cards_groups.guid,entries.is_deleted FROM bank_cards_groups,entries WHERE "
            "((entries.guid==bank_cards_groups.guid)AND(bank_cards_groups.parent_group=='" + k1 + "'))"});
    EXPECT_EQ(this->m_journal->GetRecords(Journal::kRemoval, F::Sql("bank_cards")), Guids({k2}));
    EXPECT_EQ(this->m_journal->GetRecords(Journal::kRemoval, F::Sql("bank_card_records")), Guids({k3}));
    EXPECT_EQ(this->m_journal->GetRecords(Journal::kRemoval, F::Sql("bank_cards_groups")), Guids({k1}));
    EXPECT_EQ(this->m_journal->GetRecords(Journal::kRemoval, "groups"), Guids({k1}));
    EXPECT_EQ(this->m_journal->GetRecords(Journal::kRemoval, "entries"), Guids({k1, k2, k3}));
}

TYPED_TEST(RecordFamilyTest, CreatedEntitiesStartUnmarkedUnderTheirGuid) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    const PosixTime before = Now();
    const auto entry = F::Add(db, "Visa", this->Root(), Guid{});
    const auto group = F::AddGroup(db, this->Root(), "Travel", Guid{});
    const auto record = F::AddRecord(db, "Type", "value", entry->GetGuid(), Guid{});
    const PosixTime after = Now();

    // A nil GUID becomes a new random version-4 GUID; variant bits 10.
    for (const Guid& guid : {entry->GetGuid(), group->GetGuid(), record->GetGuid()}) {
        EXPECT_EQ(guid.data[6] >> 4, 4);
        EXPECT_EQ(guid.data[8] >> 6, 2);
    }
    EXPECT_NE(entry->GetGuid(), group->GetGuid());

    const auto stored = F::Get(db, entry->GetGuid());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetName(), "Visa");
    EXPECT_EQ(stored->GetParentGroup(), this->Root());
    EXPECT_FALSE(stored->IsDefault());
    EXPECT_FALSE(stored->IsActive());
    EXPECT_FALSE(stored->IsDeleted());
    EXPECT_FALSE(stored->IsSynchronized());
    EXPECT_LE(before, stored->GetModifiedTime());
    EXPECT_LE(stored->GetModifiedTime(), after);
    EXPECT_EQ(F::All(db, true), std::vector<Guid>{entry->GetGuid()});
    EXPECT_EQ(F::All(db, false), std::vector<Guid>{entry->GetGuid()});

    const auto storedGroup = F::GetGroup(db, group->GetGuid());
    ASSERT_TRUE(storedGroup);
    EXPECT_EQ(storedGroup->GetName(), "Travel");
    EXPECT_EQ(storedGroup->GetComment(), "");
    EXPECT_EQ(storedGroup->GetParentGroup(), this->Root());
    EXPECT_EQ(this->Select(*this->m_memory, "SELECT group_table, category FROM groups WHERE guid='" +
                                                 GuidToString(group->GetGuid()) + "'"),
              (Table{{F::Sql("bank_cards"), "0"}}));

    const auto storedRecord = F::GetRecord(db, record->GetGuid());
    ASSERT_TRUE(storedRecord);
    EXPECT_EQ(storedRecord->GetType(), "Type");
    EXPECT_EQ(storedRecord->GetValue(), "value");
    EXPECT_EQ(storedRecord->GetOwner(), entry->GetGuid());
    EXPECT_FALSE(storedRecord->IsSynchronized());

    // A given GUID is kept; a second create under it fails in the engine (constraint, 19) and
    // leaves the first alone.
    const auto kept = F::Add(db, "First", this->Root(), G(k1));
    EXPECT_EQ(kept->GetGuid(), G(k1));
    try {
        F::Add(db, "Second", this->Root(), G(k1));
        ADD_FAILURE() << "a second create under one GUID succeeded";
    } catch (const vlt::crypto::sqlite::SQLite3Exception& error) {
        EXPECT_EQ(error.GetCode(), 19);
    }
    EXPECT_EQ(F::Get(db, G(k1))->GetName(), "First");
}

TYPED_TEST(RecordFamilyTest, LookupsFindOnlyTheirOwnKind) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    const auto entry = F::Add(db, "Home", this->Root(), G(k1));
    F::AddRecord(db, "Type", "v", G(k1), G(k2));
    F::AddGroup(db, this->Root(), "Group", G(k3));

    EXPECT_FALSE(F::Get(db, Guid{}));
    EXPECT_FALSE(F::Get(db, G(k2)));        // a record
    EXPECT_FALSE(F::Get(db, G(k3)));        // a group
    EXPECT_FALSE(F::GetRecord(db, G(k1)));  // an entry
    EXPECT_FALSE(F::GetGroup(db, G(k1)));
    // The root group of the other family: its entries row is found, its family row is not.
    EXPECT_FALSE(F::GetGroup(db, G(F::kOtherRoot)));

    const auto root = db.GetRootGroup();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetGuid(), this->Root());
    EXPECT_EQ(root->GetName(), "Root");
    EXPECT_TRUE(root->GetParentGroup().is_nil());
    EXPECT_EQ(root->GetChildEntries(true), Guids({k1}));
    EXPECT_EQ(root->GetChildGroups(true), Guids({k3}));

    // An entry that only the file holds is found there and copied into the working connection.
    F::Add(*this->m_fileDb, "Office", this->Root(), G(k4));
    EXPECT_TRUE(this->Select(*this->m_memory, "SELECT guid FROM bank_cards WHERE guid='" + k4 + "'").empty());
    const auto copied = F::Get(db, G(k4));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetName(), "Office");
    EXPECT_EQ(this->Select(*this->m_memory, "SELECT name FROM bank_cards WHERE guid='" + k4 + "'"),
              (Table{{"Office"}}));
    EXPECT_EQ(this->m_journal->GetCopiedGuids(), std::set<std::string>{k4});
}

TYPED_TEST(RecordFamilyTest, EntryChangesStayInMemoryUntilFlushed) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    F::Add(db, "Home", this->Root(), G(k1));
    const auto entry = F::Get(db, G(k1));

    using Setter = std::function<void(typename F::Entry&)>;
    const Setter setters[] = {[](auto& e) { e.SetName("Work"); }, [](auto& e) { e.SetDefault(true); },
                              [](auto& e) { e.SetActive(true); }, [](auto& e) { e.SetParentGroup(G(k2)); }};
    for (const Setter& set : setters) {
        entry->SetSynchronized(true);
        entry->SetModifiedTime(PosixTime(boost::gregorian::date(2001, 2, 3)));
        const PosixTime before = Now();
        set(*entry);
        EXPECT_FALSE(entry->IsSynchronized());
        EXPECT_LE(before, entry->GetModifiedTime());
    }
    const auto stored = F::Get(db, G(k1));
    EXPECT_EQ(stored->GetName(), "Home");
    EXPECT_FALSE(stored->IsDefault());
    EXPECT_FALSE(stored->IsActive());
    EXPECT_EQ(stored->GetParentGroup(), this->Root());

    entry->Flush();
    const auto flushed = F::Get(db, G(k1));
    EXPECT_EQ(flushed->GetName(), "Work");
    EXPECT_TRUE(flushed->IsDefault());
    EXPECT_TRUE(flushed->IsActive());
    EXPECT_EQ(flushed->GetParentGroup(), G(k2));

    // A fresh object has no parent, no name and no flag.
    const auto fresh = boost::make_shared<typename F::Family::Entry>(
        this->Connections(), this->m_center->template List<F::Family::kEntryList>(), this->m_journal);
    EXPECT_TRUE(fresh->GetParentGroup().is_nil());
    EXPECT_EQ(fresh->GetName(), "");
    EXPECT_FALSE(fresh->IsDefault());
    EXPECT_FALSE(fresh->IsActive());
}

TYPED_TEST(RecordFamilyTest, AnEntryListsAndFindsItsOwnRecords) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    const auto entry = F::Add(db, "Home", this->Root(), G(k1));
    F::Add(db, "Other", this->Root(), G(k2));
    EXPECT_TRUE(entry->GetRecords(false).empty());
    EXPECT_TRUE(F::FindRecord(*entry, "City", false).is_nil());

    F::AddRecord(db, "City", "Paris", G(k1), G(k3));
    F::AddRecord(db, "Zip", "75001", G(k1), G(k4));
    F::AddRecord(db, "City", "Rome", G(k2), G(k5));  // another owner's
    const auto deleted = F::AddRecord(db, "Name", "Ann", G(k1), G(k6));
    deleted->SetDeleted(true);
    deleted->Flush();

    EXPECT_EQ(entry->GetRecords(false), Guids({k3, k4, k6}));
    EXPECT_EQ(entry->GetRecords(true), Guids({k3, k4}));
    EXPECT_EQ(F::FindRecord(*entry, "City", true), G(k3));
    EXPECT_TRUE(F::FindRecord(*entry, "city", true).is_nil());
    EXPECT_TRUE(F::FindRecord(*entry, "Name", true).is_nil());
    EXPECT_EQ(F::FindRecord(*entry, "Name", false), G(k6));

    // A record of the file copied into the working connection and moved to another owner
    // there is neither listed nor found under its former owner.
    F::AddRecord(*this->m_fileDb, "Phone", "1", G(k1), G(k7));
    EXPECT_EQ(entry->GetRecords(true), Guids({k3, k4, k7}));
    EXPECT_EQ(F::FindRecord(*entry, "Phone", true), G(k7));
    const auto moved = F::GetRecord(db, G(k7));
    moved->SetOwner(G(k2));
    moved->Flush();
    EXPECT_EQ(entry->GetRecords(true), Guids({k3, k4}));
    EXPECT_TRUE(F::FindRecord(*entry, "Phone", true).is_nil());

    // Deleting the entry leaves its records stored.
    entry->Delete();
    EXPECT_EQ(F::AllRecords(db, true), Guids({k3, k4, k5, k7}));
}

TYPED_TEST(RecordFamilyTest, ListingsMergeTheConnectionsAsTheJournalSays) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    typename F::Database& file = *this->m_fileDb;
    // k1: on the file only, active.
    {
        auto e = F::Add(file, "Plain", this->Root(), G(k1));
        e->SetActive(true);
        e->Flush();
    }
    // k2: on the file as "Old", copied and renamed in the working connection.
    F::Add(file, "Old", this->Root(), G(k2));
    {
        auto e = F::Get(db, G(k2));
        e->SetName("New");
        e->Flush();
    }
    // k3: on the file, copied and marked deleted in the working connection.
    F::Add(file, "O'Neil", this->Root(), G(k3));
    {
        auto e = F::Get(db, G(k3));
        e->SetDeleted(true);
        e->Flush();
    }
    // k4: in the working connection only, marked deleted.
    {
        auto e = F::Add(db, "O'Neil", this->Root(), G(k4));
        e->SetDeleted(true);
        e->Flush();
    }
    // k5: active on the file, copied and made inactive in the working connection.
    {
        auto f = F::Add(file, "Plain", this->Root(), G(k5));
        f->SetActive(true);
        f->Flush();
        auto e = F::Get(db, G(k5));
        e->SetActive(false);
        e->Flush();
    }

    EXPECT_EQ(F::All(db, false), Guids({k1, k2, k3, k4, k5}));
    EXPECT_EQ(F::All(db, true), Guids({k1, k2, k5}));
    // By name: every connection alike, so the copy's former name is still found below.
    EXPECT_EQ(F::ByName(db, "Old", true), Guids({k2}));
    EXPECT_EQ(F::ByName(db, "New", true), Guids({k2}));
    // The deleted working copy hides the file's undeleted row of k3.
    EXPECT_EQ(F::ByName(db, "O'Neil", true), Guids({}));
    EXPECT_EQ(F::ByName(db, "O'Neil", false), Guids({k3, k4}));
    EXPECT_EQ(F::ByName(db, "o'neil", false), Guids({}));
    EXPECT_EQ(F::ByName(db, "Plain", false), Guids({k1, k5}));
    // By active flag: the copied rows are judged by the working connection alone.
    EXPECT_EQ(F::ByActive(db, true, false), Guids({k1}));
    EXPECT_EQ(F::ByActive(db, false, false), Guids({k2, k3, k4, k5}));
    EXPECT_EQ(F::ByActive(db, false, true), Guids({k2, k5}));
    // Without the working copy: the file's own view.
    EXPECT_EQ(F::All(file, true), Guids({k1, k2, k3, k5}));
    EXPECT_EQ(F::ByActive(file, true, true), Guids({k1, k5}));
}

TYPED_TEST(RecordFamilyTest, GroupListingsLeaveOutTheRootAndOtherFamilies) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    F::AddGroup(*this->m_fileDb, this->Root(), "Travel", G(k1));
    {
        auto g = F::AddGroup(db, G(k1), "Travel", G(k2));
        g->SetDeleted(true);
        g->Flush();
    }
    F::AddGroup(db, this->Root(), "Root", G(k3));
    // A group of the other family under the same name.
    {
        vlt::dao::entries::Entry entry;
        entry.guid = k4;
        entry.entry_table = "groups";
        dao_details::RowBinding(*this->m_memory, entry).Insert();
        vlt::dao::entries::Group row;
        row.guid = k4;
        row.group_table = F::Sql("bank_cards") == "bank_cards" ? "addresses" : "bank_cards";
        row.name = "Travel";
        dao_details::RowBinding(*this->m_memory, row).Insert();
    }

    EXPECT_EQ(F::AllGroups(db, false), Guids({k1, k2, k3}));
    EXPECT_EQ(F::AllGroups(db, true), Guids({k1, k3}));
    EXPECT_EQ(F::GroupsByName(db, "Travel", false), Guids({k1, k2}));
    EXPECT_EQ(F::GroupsByName(db, "Root", true), Guids({F::kRoot, k3}));
    EXPECT_EQ(F::GroupsByName(*this->m_fileDb, "Root", true), Guids({F::kRoot}));
}

TYPED_TEST(RecordFamilyTest, TheDefaultEntryIsTheFirstConnectionsUnlessMarkedOrCopied) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    EXPECT_FALSE(F::Default(db, false));

    const auto makeDefault = [](typename F::Database& where, const std::string& guid, bool deleted) {
        const auto entry = F::Add(where, "Card", G(F::kRoot), G(guid));
        entry->SetDefault(true);
        entry->SetDeleted(deleted);
        entry->Flush();
    };
    const auto defaultOf = [](typename F::Database& where, bool skip) {
        const auto entry = F::Default(where, skip);
        return entry ? entry->GetGuid() : Guid{};
    };
    // Found on the file, and copied into the working connection by its load.
    makeDefault(*this->m_fileDb, k1, false);
    EXPECT_EQ(defaultOf(db, true), G(k1));
    EXPECT_EQ(this->m_journal->GetCopiedGuids(), std::set<std::string>{k1});

    // No longer default in the working connection: the file's row of k1 is stale.
    const auto copy = F::Get(db, G(k1));
    copy->SetDefault(false);
    copy->Flush();
    EXPECT_TRUE(defaultOf(db, true).is_nil());
    EXPECT_EQ(defaultOf(*this->m_fileDb, true), G(k1));

    // A default marked deleted on the working connection ends the search there only when
    // marked entries count.
    makeDefault(db, k2, true);
    EXPECT_EQ(defaultOf(db, false), G(k2));
    EXPECT_TRUE(defaultOf(db, true).is_nil());

    // ... otherwise the file is asked next.
    const auto onFile = F::Get(*this->m_fileDb, G(k1));
    onFile->SetDefault(false);
    onFile->Flush();
    makeDefault(*this->m_fileDb, k3, false);
    EXPECT_EQ(defaultOf(db, true), G(k3));
}

TYPED_TEST(RecordFamilyTest, MarkingAGroupDeletedMarksWhatLiesBelowIt) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    // A: entries 1 and 2 (2 marked deleted long ago), subgroup B with entry 3, subgroup C
    // marked deleted with entry 4 not marked.
    const auto a = F::AddGroup(db, this->Root(), "A", G(k1));
    F::Add(db, "one", G(k1), G(k2));
    const auto two = F::Add(db, "two", G(k1), G(k3));
    two->SetDeleted(true);
    two->Flush();
    const std::string twoDeletedAt =
        this->Select(*this->m_memory, "SELECT date_deleted FROM entries WHERE guid='" + k3 + "'")[0][0];
    F::AddGroup(db, G(k1), "B", G(k4));
    F::Add(db, "three", G(k4), G(k5));
    const auto c = F::AddGroup(db, G(k1), "C", G(k6));
    c->SetDeleted(true);
    c->Flush();
    F::Add(db, "four", G(k6), G(k7));
    const auto record = F::AddRecord(db, "Type", "v", G(k2), Guid{});
    const std::string recordText = GuidToString(record->GetGuid());

    Recorder<typename F::Entry> entries;
    Recorder<IGroup> groups;
    F::Subscribe(db, &entries);
    F::Subscribe(db, &groups);

    a->SetDeleted(true);
    a->Flush();
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k2), "1");
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k4), "1");
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k5), "1");
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k7), "0");  // below C, which was marked already
    EXPECT_EQ(this->DeletedMark(*this->m_memory, recordText), "0");
    EXPECT_EQ(this->Select(*this->m_memory, "SELECT date_deleted FROM entries WHERE guid='" + k3 + "'")[0][0],
              twoDeletedAt);
    EXPECT_EQ(entries.Kinds(), (std::vector<EventKind>{EventKind::Changed, EventKind::Changed}));
    EXPECT_EQ(groups.Kinds(), (std::vector<EventKind>{EventKind::Changed, EventKind::Changed}));

    // Unmarking the group does not unmark what lies below it.
    a->SetDeleted(false);
    a->Flush();
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k2), "1");
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k4), "1");

    // Deleting it deletes the whole subtree, marked or not; the records stay.
    entries.heard.clear();
    groups.heard.clear();
    a->Delete();
    for (const std::string& guid : {k1, k2, k3, k4, k5, k6, k7}) {
        EXPECT_EQ(this->DeletedMark(*this->m_memory, guid), "") << guid;
    }
    EXPECT_TRUE(this->Select(*this->m_memory, "SELECT guid FROM bank_cards_groups WHERE guid IN ('" + k1 + "','" +
                                                  k4 + "','" + k6 + "')")
                    .empty());
    EXPECT_EQ(this->DeletedMark(*this->m_memory, recordText), "0");
    EXPECT_EQ(entries.Kinds(), std::vector<EventKind>(4, EventKind::Deleted));
    EXPECT_EQ(groups.Kinds(), std::vector<EventKind>(3, EventKind::Deleted));
    F::Unsubscribe(db, &entries);
    F::Unsubscribe(db, &groups);
}

TYPED_TEST(RecordFamilyTest, TheCascadeFollowsOnlyItsOwnWorkingConnection) {
    using F = TypeParam;
    F::AddGroup(*this->m_fileDb, this->Root(), "A", G(k1));
    F::Add(*this->m_fileDb, "one", G(k1), G(k2));

    // Marked through the working copy: the working copy's database carries it down there;
    // the file's database does not hear it.
    const auto group = F::GetGroup(*this->m_db, G(k1));
    group->SetDeleted(true);
    group->Flush();
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k2), "1");
    EXPECT_EQ(this->DeletedMark(*this->m_file, k2), "0");

    // Marked on the file: the file's database carries it down on the file alone.
    F::AddGroup(*this->m_fileDb, this->Root(), "B", G(k3));
    F::Add(*this->m_fileDb, "two", G(k3), G(k4));
    F::Get(*this->m_db, G(k4));  // a working copy of the member
    const auto onFile = F::GetGroup(*this->m_fileDb, G(k3));
    onFile->SetDeleted(true);
    onFile->Flush();
    EXPECT_EQ(this->DeletedMark(*this->m_file, k4), "1");
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k4), "0");

    // A database that is gone hears nothing; the entries it handed out still work.
    F::AddGroup(*this->m_db, this->Root(), "C", G(k5));
    F::Add(*this->m_db, "three", G(k5), G(k6));
    const auto kept = F::GetGroup(*this->m_db, G(k5));
    this->m_db.reset();
    kept->SetDeleted(true);
    kept->Flush();
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k5), "1");
    EXPECT_EQ(this->DeletedMark(*this->m_memory, k6), "0");
}

TYPED_TEST(RecordFamilyTest, ClientsHearCommittedChangesOfTheThreeKinds) {
    using F = TypeParam;
    typename F::Database& db = *this->m_db;
    Recorder<typename F::Entry> entries;
    Recorder<IEntryRecord> records;
    Recorder<IGroup> groups;
    F::Subscribe(db, &entries);
    F::Subscribe(db, &records);
    F::Subscribe(db, &groups);

    const auto expectThrows = [](const std::function<void()>& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "no exception, expected " << text;
        } catch (const std::logic_error& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
    };
    expectThrows([&] { F::Subscribe(db, &entries); }, "Events already subscribed");
    expectThrows([&] { F::Subscribe(db, &records); }, "Events already subscribed");
    expectThrows([&] { F::Subscribe(db, &groups); }, "Events already subscribed");
    expectThrows([&] { F::Subscribe(db, static_cast<IEvents<IGroup>*>(nullptr)); }, "Null pointer argument");

    // Inside a deferral the clients hear nothing until it ends with a commit.
    this->m_center->BeginDeferring();
    const auto entry = F::Add(db, "Home", this->Root(), G(k1));
    const auto record = F::AddRecord(db, "Type", "v", G(k1), G(k2));
    const auto group = F::AddGroup(db, this->Root(), "G", G(k3));
    EXPECT_TRUE(entries.heard.empty());
    EXPECT_TRUE(records.heard.empty());
    EXPECT_TRUE(groups.heard.empty());
    this->m_center->EndDeferring(true);
    ASSERT_EQ(entries.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(entries.heard[0].entity, entry);
    EXPECT_EQ(records.Kinds(), std::vector<EventKind>{EventKind::Added});
    EXPECT_EQ(groups.Kinds(), std::vector<EventKind>{EventKind::Added});

    // Changes made through the file's database reach them too (no source filter).
    F::Add(*this->m_fileDb, "Office", this->Root(), G(k4))->Delete();
    EXPECT_EQ(entries.Kinds(), (std::vector<EventKind>{EventKind::Added, EventKind::Added, EventKind::Deleted}));

    F::Unsubscribe(db, &entries);
    F::Unsubscribe(db, &entries);  // not there any more: nothing happens
    F::Unsubscribe(db, &records);
    F::Unsubscribe(db, &groups);
    entry->Flush();
    record->Flush();
    group->Flush();
    EXPECT_EQ(entries.heard.size(), 3u);
    EXPECT_EQ(records.heard.size(), 1u);
    EXPECT_EQ(groups.heard.size(), 1u);
}

TYPED_TEST(RecordFamilyTest, CreateTablesMakesTheTablesAndTheRootGroupOnce) {
    using F = TypeParam;
    const auto bare = boost::make_shared<vlt::dao::Database>(*this->m_file, sqlite3_wrapper::SQLCrypto::kInMemory);
    bare->CreateTable(entries::Entry{}, dao_details::CreateTableBuilder::kIfNotExists);
    bare->CreateTable(entries::EntryKeyValue{}, dao_details::CreateTableBuilder::kIfNotExists);
    bare->CreateTable(entries::Group{}, dao_details::CreateTableBuilder::kIfNotExists);
    const auto db = boost::make_shared<typename F::Database>(ConnectionList{bare}, this->m_center, nullptr);
    EXPECT_FALSE(db->GetRootGroup());

    vault_test::StatementTrace trace(*bare);
    db->CreateTables();
    const std::vector<std::string> statements = trace.Take();
    ASSERT_GE(statements.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(statements.begin(), statements.begin() + 3),
              (std::vector<std::string>{
                  F::Sql("CREATE TABLE IF NOT EXISTS bank_cards(guid TEXT,name TEXT,parent_group TEXT,is_default "
                         "INTEGER,is_active INTEGER,PRIMARY KEY(guid))"),
                  F::Sql("CREATE TABLE IF NOT EXISTS bank_card_records(guid TEXT,type TEXT,value TEXT,owner "
                         "TEXT,PRIMARY KEY(guid,type))"),
                  F::Sql("CREATE TABLE IF NOT EXISTS bank_cards_groups(guid TEXT,parent_group TEXT,PRIMARY "
                         "KEY(guid))")}));
    const auto root = db->GetRootGroup();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), "Root");
    EXPECT_TRUE(root->GetParentGroup().is_nil());
    EXPECT_EQ(Rows(*bare, F::Sql("SELECT parent_group FROM bank_cards_groups")),
              (Table{{"00000000-0000-0000-0000-000000000000"}}));

    db->CreateTables();
    EXPECT_EQ(Rows(*bare, "SELECT guid FROM groups"), (Table{{F::kRoot}}));
}

}  // namespace
