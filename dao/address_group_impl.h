#pragma once

#include "dao/group_impl.h"
#include "dao/igroup.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// An address group: rows in "entries" (entry_table "groups"), "groups" (group_table
// "addresses") and "address_groups" (its parent). Its members are the rows of "addresses"
// and of "address_groups" that name it as parent.
class AddressGroupImpl final : public GroupImpl<IGroup, addresses::AddressGroup, addresses::Address> {
public:
    using GroupImpl::GroupImpl;
};

}  // namespace vlt::dao
