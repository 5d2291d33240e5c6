#pragma once

#include <string>

#include "dao/guid.h"
#include "dao/ibank_card.h"
#include "dao/record_owner_impl.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// A bank card: rows in "entries" (entry_table "bank_cards") and "bank_cards". Its records
// are the rows of "bank_card_records" whose owner is its GUID text; deleting the card
// leaves them stored.
class BankCardImpl final : public RecordOwnerImpl<IBankCard, bank_cards::BankCard, bank_cards::BankCardRecord> {
public:
    using RecordOwnerImpl::RecordOwnerImpl;

    Guid FindRecordByType(const std::string& type, bool skipDeleted) const override {
        return FindRecordOfType(type, skipDeleted);
    }
};

}  // namespace vlt::dao
