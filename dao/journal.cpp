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

}  // namespace vlt::dao
