#include "dao/journal.h"

namespace vlt::dao {

void Journal::AddRecord(std::int32_t code, const Guid& guid, const std::string& table) {
    m_records[code][table].insert(guid);
}

std::vector<Guid> Journal::GetRecords(std::int32_t code, const std::string& table) const {
    const auto tables = m_records.find(code);
    if (tables == m_records.end()) return {};
    const auto guids = tables->second.find(table);
    if (guids == tables->second.end()) return {};
    return std::vector<Guid>(guids->second.begin(), guids->second.end());
}

void Journal::AddCopiedGuid(const std::string& guidText) { m_copiedGuids.insert(guidText); }

void Journal::AddKeyValueRemoval(const KeyValueRemoval& removal) { m_keyValueRemovals.insert(removal); }

bool Journal::HidesKeyValue(const std::string& guid, const std::string& entryTable, const std::string& key,
                            std::size_t connection) const {
    const Journal* journal = this;
    for (std::size_t depth = 0; journal && depth < connection; ++depth) {
        if (journal->RecordsKeyValueRemoval(guid, entryTable, key)) return true;
        journal = journal->m_creator.get();
    }
    return false;
}

bool Journal::RecordsKeyValueRemoval(const std::string& guid, const std::string& entryTable,
                                     const std::string& key) const {
    return m_keyValueRemovals.count(KeyValueRemoval{guid, entryTable, std::nullopt}) != 0 ||
           m_keyValueRemovals.count(KeyValueRemoval{guid, entryTable, key}) != 0;
}

}  // namespace vlt::dao
