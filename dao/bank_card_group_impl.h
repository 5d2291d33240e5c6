#pragma once

#include "dao/group_impl.h"
#include "dao/igroup.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// A bank-card group: rows in "entries" (entry_table "groups"), "groups" (group_table
// "bank_cards") and "bank_cards_groups" (its parent). Its members are the rows of
// "bank_cards" and of "bank_cards_groups" that name it as parent.
class BankCardGroupImpl final : public GroupImpl<IGroup, bank_cards::BankCardGroup, bank_cards::BankCard> {
public:
    using GroupImpl::GroupImpl;
};

}  // namespace vlt::dao
