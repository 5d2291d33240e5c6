#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/collectors.h"
#include "dao/column_text.h"
#include "dao/conditions.h"
#include "dao/connection_sweep.h"
#include "dao/database.h"
#include "dao/guid.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/table_query.h"

// GUID look-ups of the record databases and entries over a connection list. Each select binds
// a kind row and its entries row (kind row first, so the statement names the kind table before
// "entries") and reads the kind row's guid and entries.is_deleted. A condition is made by a
// callable over the two row objects the select reads into, since a condition names its fields
// by the address of these members:
//
//   ListGuids<secure_memos::SecureMemo>(connections, nullptr, excludeDeleted,
//       [&](const secure_memos::SecureMemo& memo, const entries::Entry& entry) {
//           return EntryJoin(entry, memo) && TextEquals(memo.name, name);
//       });
//
// SELECT secure_memos.guid,entries.is_deleted FROM secure_memos,entries
//   WHERE ((entries.guid==secure_memos.guid)AND(secure_memos.name=='<name>'))
//
// A journal given to a look-up is applied: on every connection after the first, the GUID texts
// of the rows that loads copied into the first connection are not taken (the first connection
// has them). Pass nullptr for a look-up that does not apply the journal, or when there is none.

namespace vlt::dao {

// entries.guid == row.guid: the join of a kind row with its entries row.
template <typename Row>
dao_details::FieldComparison EntryJoin(const entries::Entry& entry, const Row& row) {
    return dao_details::FieldComparison(entry.guid, dao_details::ConditionOperator::kEqual, row.guid);
}

// member == text, compared whole and case-sensitively; the text is quoted with its quotes
// doubled.
inline dao_details::Comparison<std::string> TextEquals(const std::string& member, std::string text) {
    return dao_details::Comparison<std::string>(member, dao_details::ConditionOperator::kEqual, std::move(text));
}

// The fields every GUID look-up reads: the kind row's guid, then entries.is_deleted.
struct GuidAndDeletedFields {
    template <typename Row>
    dao_details::SelectorList operator()(const Row& row, const entries::Entry& entry) const {
        return {&row.guid, &entry.is_deleted};
    }
};

// The GUIDs of the Row records that meet makeCondition(row, entryRow) on any connection, each
// once, in ascending byte order, by the collector rule of dao/collectors.h (excludeDeleted
// leaves out rows marked deleted; a GUID that the first connection that has it leaves out is
// not taken from a later one). makeFields(row, entryRow) lists the fields read, in
// presentation order. DaoAccessViolationException "Access violation" for a gone connection;
// an empty list gives nothing.
template <typename Row, typename MakeCondition, typename MakeFields = GuidAndDeletedFields>
std::vector<Guid> ListGuids(const ConnectionList& connections, const Journal* journal, bool excludeDeleted,
                            MakeCondition&& makeCondition, MakeFields&& makeFields = MakeFields()) {
    UniqueGuidCollector<Row> collector(excludeDeleted);
    const auto condition = makeCondition(collector.row, collector.entryRow);
    const dao_details::SelectorList fields = makeFields(collector.row, collector.entryRow);
    SelectOnEachConnection(connections, journal, collector, [&](Database& connection) {
        dao_details::TableQuery query(dao_details::RowBinding(connection, collector.row, collector.entryRow),
                                      condition);
        dao_details::SelectedFields(query, fields).Select(collector);
    });
    return collector.GetKeys();
}

// The GUID of one Row record that meets makeCondition(row, entryRow): the connections are
// asked in order; on each, the last row the select gives is the candidate (the statement has
// no order). A connection is passed over when it gives no row, when excludeDeleted is set and
// the candidate is marked deleted, or, on a connection after the first, when the journal lists
// the candidate as copied into the first. The first candidate not passed over is the answer;
// the nil GUID when there is none. Unlike ListGuids, nothing is remembered between
// connections. makeFields(row, entryRow) lists the fields read, as for ListGuids.
// DaoAccessViolationException "Access violation" for a gone connection.
template <typename Row, typename MakeCondition, typename MakeFields = GuidAndDeletedFields>
Guid FindGuid(const ConnectionList& connections, const Journal* journal, bool excludeDeleted,
              MakeCondition&& makeCondition, MakeFields&& makeFields = MakeFields()) {
    Row row{};
    entries::Entry entryRow{};
    const auto condition = makeCondition(row, entryRow);
    const dao_details::SelectorList fields = makeFields(row, entryRow);
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const boost::shared_ptr<Database> connection = Database::LockConnection(connections[i]);
        bool found = false;
        dao_details::TableQuery query(dao_details::RowBinding(*connection, row, entryRow), condition);
        dao_details::SelectedFields(query, fields).Load(found);
        if (!found) continue;
        if (excludeDeleted && entryRow.is_deleted != 0) continue;
        if (i > 0 && journal && journal->GetCopiedGuids().count(row.guid) != 0) continue;
        return StringToGuid(row.guid);
    }
    return Guid{};
}

// The GUIDs of the Row records whose column equals text:
// ((entries.guid==<table>.guid)AND(<table>.<column>=='<text>')).
template <typename Row>
std::vector<Guid> ListGuidsWithText(const ConnectionList& connections, const Journal* journal, bool excludeDeleted,
                                    std::string Row::*column, const std::string& text) {
    return ListGuids<Row>(connections, journal, excludeDeleted, [&](const Row& row, const entries::Entry& entry) {
        return EntryJoin(entry, row) && TextEquals(row.*column, text);
    });
}

// The GUIDs of every Row record: (entries.guid==<table>.guid).
template <typename Row>
std::vector<Guid> ListAllGuids(const ConnectionList& connections, const Journal* journal, bool excludeDeleted) {
    return ListGuids<Row>(connections, journal, excludeDeleted,
                          [](const Row& row, const entries::Entry& entry) { return EntryJoin(entry, row); });
}

// The GUIDs of the entries of any kind that own a key/value pair with key:
// ((entries.guid==entry_keyvalues.guid)AND(entry_keyvalues.key=='<key>')).
std::vector<Guid> ListEntryGuidsByKey(const ConnectionList& connections, const Journal* journal, bool excludeDeleted,
                                      const std::string& key);

// The GUIDs of the groups of one family (groups.group_table, the table of the entries its
// groups hold) whose name is name:
// (((entries.guid==groups.guid)AND(groups.name=='<name>'))AND(groups.group_table=='<table>')).
std::vector<Guid> ListGroupGuidsByName(const ConnectionList& connections, const Journal* journal,
                                       bool excludeDeleted, const std::string& name, const std::string& groupTable);

// The GUIDs of the groups of one family but its root group:
// (((entries.guid==groups.guid)AND(groups.guid!='<root>'))AND(groups.group_table=='<table>')).
std::vector<Guid> ListGroupGuidsOfFamily(const ConnectionList& connections, const Journal* journal,
                                         bool excludeDeleted, const Guid& rootGroup, const std::string& groupTable);

}  // namespace vlt::dao
