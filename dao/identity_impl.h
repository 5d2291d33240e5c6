#pragma once

#include <string>
#include <vector>

#include "dao/entry_impl.h"
#include "dao/guid.h"
#include "dao/iidentity.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// The stored entry of one identity: its entries row (entry_table "identities") and its row
// of "identities" (guid, name, is_active). Made with boost::make_shared over the connection
// list, the notification center's identity list and the journal. Deleting an identity
// removes only its own rows; the identities database carries the deletion down to its
// sections.
class IdentityImpl final : public EntryImpl<IIdentity, identities::Identity> {
public:
    using EntryImpl::EntryImpl;

    std::string GetName() const override;
    void SetName(const std::string& name) override;
    // is_active is not 0.
    bool IsActive() const override;
    // is_active := 1 or 0.
    void SetActive(bool active) override;
    // SELECT identity_sections.guid,entries.is_deleted FROM identity_sections,entries
    //   WHERE ((entries.guid==identity_sections.guid)AND(identity_sections.identity=='<guid>'))
    // over every connection, the journal applied.
    std::vector<Guid> GetSectionGuids(bool excludeDeleted) const override;
    // The same with ...AND(identity_sections.type=='<type>') added.
    std::vector<Guid> GetSectionGuidsByType(const std::string& type, bool excludeDeleted) const override;
    // The section of that type by the same select, one candidate per connection.
    Guid GetSectionGuidByType(const std::string& type, bool excludeDeleted) const override;
};

}  // namespace vlt::dao
