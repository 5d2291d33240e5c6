#pragma once

#include "bl/entity/account_entities.h"
#include "bl/entity/validation_entities.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl {

// An entity context that the database context hands out: the groups of web accounts, all
// directly under the root group of web accounts (which no listing shows).
//
// Reads see the open transaction's working copy, else the vault; changes and validations
// need an open transaction of the database context and answer 0x8000006a without one (every
// operation answers it while the vault is locked). Adding requires the null GUID and writes
// the new GUID back, updating and removing refuse the null GUID (0x80000046 otherwise). A
// missing group is 0x8000004b for reads and updates, 0x8000004c for removals and
// validations. Failures below the context (contract violations, storage and validator
// errors) leave the operations as exceptions. Remoted to the vault's clients; the
// operations' order is their number on the wire.
class IWebAccountGroupContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xd1c8dba8u);

    // Ascending by GUID; 0x8000004b when a listed group cannot be read (the groups before
    // it stay).
    virtual oxa::result_t GetAllWebAccountGroups(oxa::types::vector_t<entity::WebAccountGroupEntity>& groups) = 0;
    virtual oxa::result_t GetWebAccountGroup(const oxa::guid_t& groupGuid, entity::WebAccountGroupEntity& group) = 0;
    virtual oxa::result_t AddWebAccountGroup(entity::WebAccountGroupEntity& group) = 0;
    // Renames the group.
    virtual oxa::result_t UpdateWebAccountGroup(const entity::WebAccountGroupEntity& group) = 0;
    // Moves the group's accounts to the root group, then marks the group deleted. The root
    // group itself is not removed (0x80000046).
    virtual oxa::result_t RemoveWebAccountGroup(const oxa::guid_t& groupGuid) = 0;
    // Fills the result (the name's finding and policy) and answers 0 without findings, 1
    // with at least one (of any field); 0x8000004b when no validator is available.
    virtual oxa::result_t ValidateWebAccountGroup(const oxa::guid_t& groupGuid,
                                                  entity::validation::GroupValidationResult& result) = 0;

protected:
    ~IWebAccountGroupContext() = default;
};

}  // namespace vlt::bl
