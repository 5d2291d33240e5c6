#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/guid.h"

namespace vlt::dao {

// A removal of key/value pairs (table entry_keyvalues) from a working connection: the pair
// with key of the entry (guid text, entry table), or, without key, every pair of the entry.
struct KeyValueRemoval {
    std::string guid;
    std::string entryTable;
    std::optional<std::string> key;

    auto operator<=>(const KeyValueRemoval&) const = default;
};

// The journal of an in-memory working copy: which rows it removed, which key/value pairs it
// removed, and which rows a load by GUID copied into it from a deeper connection of its
// connection list. It is never cleared and lives as long as the working copy. It has no
// lock of its own: the working copy is used by one thread at a time.
class Journal {
public:
    // The one operation code written: a row removed.
    static constexpr std::int32_t kRemoval = 0;

    // Records an operation on the row with guid of table, once per code and table.
    void AddRecord(std::int32_t code, const Guid& guid, const std::string& table);
    // The GUIDs recorded under code for table, ascending; empty when there are none.
    std::vector<Guid> GetRecords(std::int32_t code, const std::string& table) const;

    // Records the entries guid text of a row copied into the working connection.
    void AddCopiedGuid(const std::string& guidText);
    // A copy of the copied rows' guid texts, for a GUID listing to exclude on the deeper
    // connections.
    std::set<std::string> GetCopiedGuids() const { return m_copiedGuids; }

    // Records key/value pairs removed from the working connection only: the connections
    // behind it keep them until the working copy is written into its creator (CopyTo
    // removes them there), and the reads through the working copy pass over them.
    void AddKeyValueRemoval(const KeyValueRemoval& removal);
    // The recorded removals, each once, ascending.
    const std::set<KeyValueRemoval>& GetKeyValueRemovals() const { return m_keyValueRemovals; }

    // Whether a pair of the entry (guid text, entry table) with key, read on the connection
    // at index connection of the working copy's connection list, counts as removed. This
    // journal's working connection is index 0, that of the working copy it stands in front
    // of (SetCreatorJournal) index 1, and so on: a removal recorded at index d hides the
    // pairs of the connections after d, never those of d itself or before it (a pair set
    // again after its removal is read). Index 0 is never hidden.
    bool HidesKeyValue(const std::string& guid, const std::string& entryTable, const std::string& key,
                       std::size_t connection) const;

    // The journal of the working copy that this one stands in front of (null in front of the
    // vault file), consulted by HidesKeyValue for the deeper connections.
    void SetCreatorJournal(boost::shared_ptr<const Journal> creator) { m_creator = std::move(creator); }

private:
    bool RecordsKeyValueRemoval(const std::string& guid, const std::string& entryTable, const std::string& key) const;

    std::map<std::int32_t, std::map<std::string, std::set<Guid>>> m_records;
    std::set<std::string> m_copiedGuids;
    std::set<KeyValueRemoval> m_keyValueRemovals;
    boost::shared_ptr<const Journal> m_creator;
};

}  // namespace vlt::dao
