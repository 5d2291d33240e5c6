#pragma once

#include <string>

#include "dao/conditions.h"
#include "dao/database.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/sql_builders.h"
#include "dao/table_query.h"

// The statements on the key/value pairs of one entry (table entry_keyvalues), shared by the
// stored-entry base and the copy of a working copy into its creator. A pair belongs to the
// entry whose guid text and entry table it carries.

namespace vlt::dao {

// Every pair of the entry, over the members of pair:
// ((entry_keyvalues.guid=='g')AND(entry_keyvalues.entry_table=='t')).
inline auto KeyValuesCondition(const entries::EntryKeyValue& pair, const std::string& guid,
                               const std::string& entryTable) {
    constexpr dao_details::ConditionOperator kEqual = dao_details::ConditionOperator::kEqual;
    return dao_details::Comparison<std::string>(pair.guid, kEqual, guid) &&
           dao_details::Comparison<std::string>(pair.entry_table, kEqual, entryTable);
}

// The pair of the entry with key: (((...guid)AND(...entry_table))AND(entry_keyvalues.key=='k')).
inline auto KeyValueCondition(const entries::EntryKeyValue& pair, const std::string& guid,
                              const std::string& entryTable, const std::string& key) {
    return KeyValuesCondition(pair, guid, entryTable) &&
           dao_details::Comparison<std::string>(pair.key, dao_details::ConditionOperator::kEqual, key);
}

// Deletes on connection the pairs that removal names: the one of its key, or every pair of
// its entry when it has none. Pairs that are not there are no error.
inline void DeleteKeyValues(Database& connection, const KeyValueRemoval& removal) {
    entries::EntryKeyValue pair;
    const dao_details::RowBinding binding(connection, pair);
    if (removal.key) {
        dao_details::TableQuery(binding, KeyValueCondition(pair, removal.guid, removal.entryTable, *removal.key))
            .Delete();
    } else {
        dao_details::TableQuery(binding, KeyValuesCondition(pair, removal.guid, removal.entryTable)).Delete();
    }
}

// DeleteKeyValues on the own connection of a data-access object, recorded in its journal
// when it has one (a working copy): the reads through the working copy then pass over the
// pairs that the connections behind it still hold, and its CopyTo removes them there.
inline void RemoveKeyValues(Database& connection, Journal* journal, const KeyValueRemoval& removal) {
    DeleteKeyValues(connection, removal);
    if (journal) journal->AddKeyValueRemoval(removal);
}

}  // namespace vlt::dao
