#pragma once

#include "bl/entity/secure_memo_entities.h"
#include "bl/entity/validation_entities.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl {

// An entity context that the database context hands out: the groups of secure memos, all
// directly under the root memo group (whose GUID a group value shows unchanged).
//
// The transaction rules, GUID rules and result codes are those of ISecureMemoContext.
// Remoted to the vault's clients; the operations' order is their number on the wire.
class ISecureMemoGroupContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xa9379310u);

    // Ascending by GUID, the root memo group left out.
    virtual oxa::result_t GetAllSecureMemoGroups(oxa::types::vector_t<entity::SecureMemoGroupEntity>& groups) = 0;
    virtual oxa::result_t GetSecureMemoGroup(const oxa::guid_t& groupGuid, entity::SecureMemoGroupEntity& group) = 0;
    virtual oxa::result_t AddSecureMemoGroup(entity::SecureMemoGroupEntity& group) = 0;
    // Renames the group.
    virtual oxa::result_t UpdateSecureMemoGroup(const entity::SecureMemoGroupEntity& group) = 0;
    // Moves the group's memos to the root memo group, then marks the group deleted.
    virtual oxa::result_t RemoveSecureMemoGroup(const oxa::guid_t& groupGuid) = 0;
    virtual oxa::result_t ValidateSecureMemoGroup(const oxa::guid_t& groupGuid,
                                                  entity::validation::GroupValidationResult& result) = 0;

protected:
    ~ISecureMemoGroupContext() = default;
};

}  // namespace vlt::bl
