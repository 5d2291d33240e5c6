// The result of a search over the vault: the matching entries of every kind.
#pragma once

#include "bl/entity/account_entities.h"
#include "bl/entity/identity_entities.h"
#include "bl/entity/secure_memo_entities.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl::entity {

struct Selection {
    oxa::types::vector_t<SecureMemoEntity> memos;
    oxa::types::vector_t<SecureMemoGroupEntity> memoGroups;
    oxa::types::vector_t<WebAccountEntity> webAccounts;
    oxa::types::vector_t<AppAccountEntity> appAccounts;
    oxa::types::vector_t<WebAccountGroupEntity> webAccountGroups;
    oxa::types::vector_t<AppAccountGroupEntity> appAccountGroups;
    oxa::types::vector_t<LoginEntity> logins;
    oxa::types::vector_t<Identity> identities;
};

}  // namespace vlt::bl::entity

OXA_SER_DECLARE(vlt::bl::entity::Selection, 0x39532fdbu);
