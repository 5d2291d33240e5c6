#pragma once

#include "bl/entity/account_entities.h"
#include "bl/entity/validation_entities.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl {

// An entity context that the database context hands out: the application accounts of the
// vault and their logins. A null parentGroupGuid stands for the root group of application
// accounts, both ways.
//
// The twin of IWebAccountContext without the look-ups by URL and by name: the transaction
// rules, GUID rules, login sharing and result codes are the same. Remoted to the vault's
// clients; the operations' order is their number on the wire.
class IAppAccountContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xe4958994u);

    virtual oxa::result_t GetAllAppAccounts(oxa::types::vector_t<entity::AppAccountEntity>& accounts) = 0;
    virtual oxa::result_t GetAllAppAccountsInGroup(const oxa::guid_t& groupGuid,
                                                   oxa::types::vector_t<entity::AppAccountEntity>& accounts) = 0;
    virtual oxa::result_t GetAppAccount(const oxa::guid_t& accountGuid, entity::AppAccountEntity& account) = 0;
    virtual oxa::result_t AddAppAccount(entity::AppAccountEntity& account) = 0;
    virtual oxa::result_t UpdateAppAccount(const entity::AppAccountEntity& account) = 0;
    virtual oxa::result_t RemoveAppAccount(const oxa::guid_t& accountGuid) = 0;
    virtual oxa::result_t GetAllLoginsForAppAccount(const oxa::guid_t& accountGuid,
                                                    oxa::types::vector_t<entity::LoginEntity>& logins) = 0;
    virtual oxa::result_t GetAllLinkedAccountGuidsForLogin(const oxa::guid_t& loginGuid,
                                                           oxa::types::vector_t<oxa::guid_t>& accountGuids) = 0;
    virtual oxa::result_t GetLogin(const oxa::guid_t& loginGuid, entity::LoginEntity& login) = 0;
    // Adds the login and links it to the application account.
    virtual oxa::result_t AddLogin(const oxa::guid_t& accountGuid, entity::LoginEntity& login) = 0;
    virtual oxa::result_t LinkLoginWithAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid) = 0;
    virtual oxa::result_t UnlinkLoginFromAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid,
                                                 oxa::guid_t& newLoginGuid) = 0;
    virtual oxa::result_t UpdateLogin(const entity::LoginEntity& login) = 0;
    virtual oxa::result_t RemoveLogin(const oxa::guid_t& loginGuid) = 0;
    virtual oxa::result_t ValidateAppAccount(const oxa::guid_t& accountGuid,
                                             entity::validation::AppAccountValidationResult& result) = 0;
    virtual oxa::result_t ValidateAppLogin(const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                                           entity::validation::LoginValidationResult& result) = 0;

protected:
    ~IAppAccountContext() = default;
};

}  // namespace vlt::bl
