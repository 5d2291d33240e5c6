#pragma once

#include "dao/group_impl.h"
#include "dao/igroup.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// A secure memo group: rows in "entries" (entry_table "groups"), "groups" (group_table
// "secure_memos") and "secure_memo_groups" (its parent). Its members are the rows of
// "secure_memos" and of "secure_memo_groups" that name it as parent.
class SecureMemoGroupImpl final : public GroupImpl<IGroup, secure_memos::SecureMemoGroup, secure_memos::SecureMemo> {
public:
    using GroupImpl::GroupImpl;
};

}  // namespace vlt::dao
