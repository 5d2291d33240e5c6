#pragma once

#include <string>

#include "dao/column_text.h"
#include "dao/entry_impl.h"
#include "dao/guid.h"
#include "dao/ientry_record.h"

namespace vlt::dao {

// The stored entry of a bank-card or address record: its entries row and its row of the
// family's record table (RecordRow: guid, type, value, owner). Type and owner are kept here;
// how the value is kept (encrypted or as given) and ReEncrypt are the family's. The setters
// stamp.
template <typename RecordRow>
class EntryRecordImpl : public EntryImpl<IEntryRecord, RecordRow> {
public:
    using EntryImpl<IEntryRecord, RecordRow>::EntryImpl;

    // boost::bad_lexical_cast when the stored text is no GUID.
    Guid GetOwner() const override { return StringToGuid(this->m_row.owner); }

    void SetOwner(const Guid& owner) override {
        this->m_row.owner = GuidToString(owner);
        this->Stamp();
    }

    std::string GetType() const override { return this->m_row.type; }

    void SetType(const std::string& type) override {
        this->m_row.type = type;
        this->Stamp();
    }
};

}  // namespace vlt::dao
