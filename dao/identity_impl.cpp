#include "dao/identity_impl.h"

#include "dao/guid_listings.h"

namespace vlt::dao {

namespace {

// The sections of the identity whose guid text is identity, of type when one is given.
auto SectionsOf(const std::string& identity) {
    return [identity](const identities::IdentitySection& section, const entries::Entry& entry) {
        return EntryJoin(entry, section) && TextEquals(section.identity, identity);
    };
}

auto SectionsOf(const std::string& identity, const std::string& type) {
    return [identity, type](const identities::IdentitySection& section, const entries::Entry& entry) {
        return SectionsOf(identity)(section, entry) && TextEquals(section.type, type);
    };
}

}  // namespace

std::string IdentityImpl::GetName() const { return m_row.name; }

void IdentityImpl::SetName(const std::string& name) {
    m_row.name = name;
    Stamp();
}

bool IdentityImpl::IsActive() const { return m_row.is_active != 0; }

void IdentityImpl::SetActive(bool active) {
    m_row.is_active = active ? 1 : 0;
    Stamp();
}

std::vector<Guid> IdentityImpl::GetSectionGuids(bool excludeDeleted) const {
    return ListGuids<identities::IdentitySection>(m_connections, m_journal.get(), excludeDeleted,
                                                  SectionsOf(m_row.guid));
}

std::vector<Guid> IdentityImpl::GetSectionGuidsByType(const std::string& type, bool excludeDeleted) const {
    return ListGuids<identities::IdentitySection>(m_connections, m_journal.get(), excludeDeleted,
                                                  SectionsOf(m_row.guid, type));
}

Guid IdentityImpl::GetSectionGuidByType(const std::string& type, bool excludeDeleted) const {
    return FindGuid<identities::IdentitySection>(m_connections, m_journal.get(), excludeDeleted,
                                                 SectionsOf(m_row.guid, type));
}

}  // namespace vlt::dao
