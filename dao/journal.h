#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dao/guid.h"

namespace vlt::dao {

// The journal of an in-memory working copy: which rows it removed, and which rows a load by
// GUID copied into it from a deeper connection of its connection list. It is never cleared
// and lives as long as the working copy. It has no lock of its own: the working copy is
// used by one thread at a time.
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

private:
    std::map<std::int32_t, std::map<std::string, std::set<Guid>>> m_records;
    std::set<std::string> m_copiedGuids;
};

}  // namespace vlt::dao
