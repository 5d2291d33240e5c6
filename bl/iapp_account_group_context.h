#pragma once

#include "bl/entity/account_entities.h"
#include "bl/entity/validation_entities.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl {

// An entity context that the database context hands out: the groups of application
// accounts, all directly under the root group of application accounts.
//
// The twin of IWebAccountGroupContext: the transaction rules, GUID rules and result codes
// are the same. Remoted to the vault's clients; the operations' order is their number on
// the wire.
class IAppAccountGroupContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xe6018309u);

    virtual oxa::result_t GetAllAppAccountGroups(oxa::types::vector_t<entity::AppAccountGroupEntity>& groups) = 0;
    virtual oxa::result_t GetAppAccountGroup(const oxa::guid_t& groupGuid, entity::AppAccountGroupEntity& group) = 0;
    virtual oxa::result_t AddAppAccountGroup(entity::AppAccountGroupEntity& group) = 0;
    virtual oxa::result_t UpdateAppAccountGroup(const entity::AppAccountGroupEntity& group) = 0;
    virtual oxa::result_t RemoveAppAccountGroup(const oxa::guid_t& groupGuid) = 0;
    virtual oxa::result_t ValidateAppAccountGroup(const oxa::guid_t& groupGuid,
                                                  entity::validation::GroupValidationResult& result) = 0;

protected:
    ~IAppAccountGroupContext() = default;
};

}  // namespace vlt::bl
