#pragma once

#include <string>

#include "dao/guid.h"
#include "dao/iaddress.h"
#include "dao/record_owner_impl.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// An address: rows in "entries" (entry_table "addresses") and "addresses". Its records are
// the rows of "address_records" whose owner is its GUID text; deleting the address leaves
// them stored.
class AddressImpl final : public RecordOwnerImpl<IAddress, addresses::Address, addresses::AddressRecord> {
public:
    using RecordOwnerImpl::RecordOwnerImpl;

    Guid FindRecord(const std::string& type, bool skipDeleted) const override {
        return FindRecordOfType(type, skipDeleted);
    }
};

}  // namespace vlt::dao
