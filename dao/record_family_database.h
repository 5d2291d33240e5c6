#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/create_table_builder.h"
#include "dao/database.h"
#include "dao/grouped_entries_database.h"
#include "dao/guid.h"
#include "dao/guid_listings.h"
#include "dao/ientry_record.h"
#include "dao/ievents.h"
#include "dao/journal.h"
#include "dao/new_guid.h"
#include "dao/notification_center.h"
#include "dao/vault_schema.h"

namespace vlt::dao {

// The database of a family of named entries in groups whose entries also own typed records:
// the bank cards and the addresses. Their two interfaces name the same operations
// differently; each concrete database maps its names onto the operations here and on those
// of GroupedEntriesDatabase (look-ups, creation, the group cascade, client subscriptions).
//
// Family describes the family:
//   Entry, Record, Group                 the entry classes
//   kEntryList, kRecordList, kGroupList  their lists of the notification center
//   RootGroup()                          the fixed GUID of the family's root group
//
// Listings: those of all entries, all records and of the entries by their active flag leave
// the journal's copied GUIDs out of the lower connections; the listings by name and of the
// groups read every connection alike, so that an entry renamed after its copy into the
// working connection is still found under its former name on a lower one.
template <typename I, typename Family>
class RecordFamilyDatabase : public GroupedEntriesDatabase<I, typename Family::Entry, typename Family::Group,
                                                           Family::kEntryList, Family::kGroupList> {
    using Base =
        GroupedEntriesDatabase<I, typename Family::Entry, typename Family::Group, Family::kEntryList, Family::kGroupList>;

public:
    using Record = typename Family::Record;
    using KindRow = typename Family::Entry::KindRow;
    using RecordRow = typename Record::KindRow;
    using GroupRow = typename Family::Group::FamilyRow;

    // On the working connection: the family's kind, record and group tables when they are
    // missing, in this order, then the root group (parent nil, name "Root") when it is not
    // stored.
    void CreateTables() {
        const boost::shared_ptr<Database> working = Database::LockConnection(this->GetConnections());
        working->CreateTable(KindRow{}, dao_details::CreateTableBuilder::kIfNotExists);
        working->CreateTable(RecordRow{}, dao_details::CreateTableBuilder::kIfNotExists);
        working->CreateTable(GroupRow{}, dao_details::CreateTableBuilder::kIfNotExists);
        if (!this->LoadRootGroup()) this->CreateGroup(Guid{}, kRootGroupName, Family::RootGroup());
    }

protected:
    RecordFamilyDatabase(const ConnectionList& connections, const boost::shared_ptr<NotificationCenter>& center,
                         const boost::shared_ptr<Journal>& journal)
        : Base(connections, center, journal, Family::RootGroup()) {}

    // A fresh record loaded by GUID; empty when no connection holds a record of the family.
    boost::shared_ptr<Record> LoadRecord(const Guid& guid) const {
        return this->template LoadEntry<Record>(RecordList(), guid);
    }

    // A stored record: type, value and owner set (each stamps), then Create under guid or,
    // for the nil GUID, a new random one. The owner is not checked.
    boost::shared_ptr<Record> CreateRecord(const std::string& type, const std::string& value, const Guid& owner,
                                           const Guid& guid) {
        const auto record = boost::make_shared<Record>(this->GetConnections(), RecordList(), this->GetJournal());
        record->SetType(type);
        record->SetValue(value);
        record->SetOwner(owner);
        record->Create(NewGuidIfNil(guid));
        return record;
    }

    std::vector<Guid> AllRecords(bool skipDeleted) const {
        return ListAllGuids<RecordRow>(this->GetConnections(), this->Copied(), skipDeleted);
    }

    // The entries whose name is name exactly; no journal.
    std::vector<Guid> EntriesByName(const std::string& name, bool skipDeleted) const {
        return ListGuidsWithText<KindRow>(this->GetConnections(), nullptr, skipDeleted, &KindRow::name, name);
    }

    // The groups of the family whose name is name exactly, the root included; no journal.
    std::vector<Guid> GroupsByNameOnEveryConnection(const std::string& name, bool skipDeleted) const {
        return ListGroupGuidsByName(this->GetConnections(), nullptr, skipDeleted, name, KindRow::kTable);
    }

    // Every group of the family but the root; no journal.
    std::vector<Guid> GroupsOnEveryConnection(bool skipDeleted) const {
        return ListGroupGuidsOfFamily(this->GetConnections(), nullptr, skipDeleted, Family::RootGroup(),
                                      KindRow::kTable);
    }

    // SELECT <kind>.guid,<kind>.is_active,entries.is_deleted FROM <kind>,entries
    //   WHERE ((entries.guid==<kind>.guid)AND(<kind>.is_active=='1'|'0'))
    std::vector<Guid> EntriesByActive(bool active, bool skipDeleted) const {
        return ListGuids<KindRow>(
            this->GetConnections(), this->Copied(), skipDeleted,
            [active](const KindRow& row, const entries::Entry& entry) {
                return EntryJoin(entry, row) &&
                       dao_details::Comparison<bool>(row.is_active, dao_details::ConditionOperator::kEqual, active);
            },
            [](const KindRow& row, const entries::Entry& entry) -> dao_details::SelectorList {
                return {&row.guid, &row.is_active, &entry.is_deleted};
            });
    }

    // The GUID of the default entry: on each connection the last row flagged default
    //   SELECT <kind>.guid,<kind>.is_default,entries.is_deleted FROM <kind>,entries
    //     WHERE ((entries.guid==<kind>.guid)AND(<kind>.is_default=='1'))
    // is the candidate; the first connection's is taken unless skipDeleted and it is marked
    // deleted, a later one's likewise and only when the journal has not copied it into the
    // working connection. The nil GUID when none is taken.
    Guid DefaultEntryGuid(bool skipDeleted) const {
        return FindGuid<KindRow>(
            this->GetConnections(), this->Copied(), skipDeleted,
            [](const KindRow& row, const entries::Entry& entry) {
                return EntryJoin(entry, row) &&
                       dao_details::Comparison<bool>(row.is_default, dao_details::ConditionOperator::kEqual, true);
            },
            [](const KindRow& row, const entries::Entry& entry) -> dao_details::SelectorList {
                return {&row.guid, &row.is_default, &entry.is_deleted};
            });
    }

    // Ordinary subscriptions of clients to the records: no source filter, not immediate.
    void SubscribeRecords(IEvents<IEntryRecord>* events) { RecordList()->Subscribe(events, nullptr, false); }
    void UnsubscribeRecords(IEvents<IEntryRecord>* events) { RecordList()->Unsubscribe(events, nullptr, false); }

private:
    const auto& RecordList() const { return this->template List<Family::kRecordList>(); }
};

}  // namespace vlt::dao
