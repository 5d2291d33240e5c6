#pragma once

#include <string>
#include <vector>

#include "dao/grouped_entry_impl.h"
#include "dao/guid.h"
#include "dao/guid_listings.h"

namespace vlt::dao {

// The stored entry of a bank card or an address: a named entry in a group of its family
// (GroupedEntryImpl) with a default and an active flag, and the owner of typed records.
// Row is the kind row (guid, name, parent_group, is_default, is_active); RecordRow the
// family's record row, whose owner column holds this entry's guid text. The flags are
// stored as 1 or 0; their setters stamp.
template <typename I, typename Row, typename RecordRow>
class RecordOwnerImpl : public GroupedEntryImpl<I, Row> {
public:
    using GroupedEntryImpl<I, Row>::GroupedEntryImpl;

    bool IsDefault() const override { return this->m_row.is_default != 0; }

    void SetDefault(bool isDefault) override {
        this->m_row.is_default = isDefault ? 1 : 0;
        this->Stamp();
    }

    bool IsActive() const override { return this->m_row.is_active != 0; }

    void SetActive(bool active) override {
        this->m_row.is_active = active ? 1 : 0;
        this->Stamp();
    }

    // SELECT <records>.guid,entries.is_deleted FROM <records>,entries
    //   WHERE ((entries.guid==<records>.guid)AND(<records>.owner=='<this entry>'))
    // on every connection; the journal's copied GUIDs are left out of the later ones.
    std::vector<Guid> GetRecords(bool skipDeleted) const override {
        return ListGuidsWithText<RecordRow>(this->m_connections, this->m_journal.get(), skipDeleted,
                                            &RecordRow::owner, this->m_row.guid);
    }

protected:
    // ... WHERE (((entries.guid==<records>.guid)AND(<records>.owner=='<this entry>'))
    //   AND(<records>.type=='<type>')); the nil GUID when no connection gives a record.
    Guid FindRecordOfType(const std::string& type, bool skipDeleted) const {
        return FindGuid<RecordRow>(this->m_connections, this->m_journal.get(), skipDeleted,
                                   [&](const RecordRow& record, const entries::Entry& entry) {
                                       return EntryJoin(entry, record) && TextEquals(record.owner, this->m_row.guid) &&
                                              TextEquals(record.type, type);
                                   });
    }
};

}  // namespace vlt::dao
