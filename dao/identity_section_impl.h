#pragma once

#include <string>
#include <vector>

#include "dao/entry_impl.h"
#include "dao/guid.h"
#include "dao/iidentity_section.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// The stored entry of one identity section: its entries row (entry_table
// "identity_sections") and its row of "identity_sections" (guid, name, type, identity).
// Made with boost::make_shared over the connection list, the notification center's section
// list and the journal. Deleting a section removes only its own rows; the identities
// database carries the deletion down to its records.
class IdentitySectionImpl final : public EntryImpl<IIdentitySection, identities::IdentitySection> {
public:
    using EntryImpl::EntryImpl;

    std::string GetName() const override;
    void SetName(const std::string& name) override;
    std::string GetType() const override;
    void SetType(const std::string& type) override;
    Guid GetIdentity() const override;
    void SetIdentity(const Guid& identity) override;
    // SELECT identity_records.guid,entries.is_deleted FROM identity_records,entries
    //   WHERE ((entries.guid==identity_records.guid)AND(identity_records.identity_section=='<guid>'))
    // over every connection, the journal applied.
    std::vector<Guid> GetRecordGuids(bool excludeDeleted) const override;
    // The same with ...AND(identity_records.type=='<type>') added, one candidate per
    // connection.
    Guid GetRecordGuidByType(const std::string& type, bool excludeDeleted) const override;
};

}  // namespace vlt::dao
