#include "dao/identity_section_impl.h"

#include "dao/column_text.h"
#include "dao/guid_listings.h"

namespace vlt::dao {

namespace {

// The records of the section whose guid text is section.
auto RecordsOf(const std::string& section) {
    return [section](const identities::IdentityRecord& record, const entries::Entry& entry) {
        return EntryJoin(entry, record) && TextEquals(record.identity_section, section);
    };
}

}  // namespace

std::string IdentitySectionImpl::GetName() const { return m_row.name; }

void IdentitySectionImpl::SetName(const std::string& name) {
    m_row.name = name;
    Stamp();
}

std::string IdentitySectionImpl::GetType() const { return m_row.type; }

void IdentitySectionImpl::SetType(const std::string& type) {
    m_row.type = type;
    Stamp();
}

Guid IdentitySectionImpl::GetIdentity() const { return StringToGuid(m_row.identity); }

void IdentitySectionImpl::SetIdentity(const Guid& identity) {
    m_row.identity = GuidToString(identity);
    Stamp();
}

std::vector<Guid> IdentitySectionImpl::GetRecordGuids(bool excludeDeleted) const {
    return ListGuids<identities::IdentityRecord>(m_connections, m_journal.get(), excludeDeleted, RecordsOf(m_row.guid));
}

Guid IdentitySectionImpl::GetRecordGuidByType(const std::string& type, bool excludeDeleted) const {
    return FindGuid<identities::IdentityRecord>(
        m_connections, m_journal.get(), excludeDeleted,
        [&](const identities::IdentityRecord& record, const entries::Entry& entry) {
            return RecordsOf(m_row.guid)(record, entry) && TextEquals(record.type, type);
        });
}

}  // namespace vlt::dao
