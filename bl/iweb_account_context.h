#pragma once

#include "bl/entity/account_entities.h"
#include "bl/entity/validation_entities.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl {

// An entity context that the database context hands out: the web accounts of the vault and
// their logins. A login may be linked to several accounts (web or application accounts); an
// account's logins are those linked to it. A null parentGroupGuid stands for the root group
// of web accounts, both ways.
//
// Reads see the open transaction's working copy, else the vault (GetWebAccountByUrl always
// the vault as last committed); changes and validations need an open transaction of the
// database context and answer 0x8000006a without one (every operation answers it while the
// vault is locked). A failure of the entity operations (no record for the GUID, a set GUID
// given to an add, the null GUID given to an update or removal) is 0x8000004b; an account
// or login that a method looks up itself and does not find is 0x80000046. Remoted to the
// vault's clients; the operations' order is their number on the wire.
class IWebAccountContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x246a6ab7u);

    // Ascending by GUID; 0x8000004b when a listed account cannot be read (the accounts
    // before it stay).
    virtual oxa::result_t GetAllWebAccounts(oxa::types::vector_t<entity::WebAccountEntity>& accounts) = 0;
    // The accounts of a group (the null GUID: the root group); 0x8000004b when there is no
    // such group (the list untouched). An account that fails to read is traced and left out.
    virtual oxa::result_t GetAllWebAccountsInGroup(const oxa::guid_t& groupGuid,
                                                   oxa::types::vector_t<entity::WebAccountEntity>& accounts) = 0;
    virtual oxa::result_t GetWebAccount(const oxa::guid_t& accountGuid, entity::WebAccountEntity& account) = 0;
    // The account that applies best to the page url, in the vault as last committed;
    // 0x8000004c when none does.
    virtual oxa::result_t GetWebAccountByUrl(const oxa::string16_t& url, entity::WebAccountEntity& account) = 0;
    // The account of that name with the lowest GUID; 0x8000004c when none has it.
    virtual oxa::result_t GetWebAccountByName(const oxa::string16_t& name, entity::WebAccountEntity& account) = 0;
    virtual oxa::result_t AddWebAccount(entity::WebAccountEntity& account) = 0;
    virtual oxa::result_t UpdateWebAccount(const entity::WebAccountEntity& account) = 0;
    // Marks the account deleted; it stays stored for synchronization, with its links.
    virtual oxa::result_t RemoveWebAccount(const oxa::guid_t& accountGuid) = 0;
    // The logins linked to an account of either kind; 0x8000004b when there is no such
    // account. A login that fails to read is traced and left out.
    virtual oxa::result_t GetAllLoginsForWebAccount(const oxa::guid_t& accountGuid,
                                                    oxa::types::vector_t<entity::LoginEntity>& logins) = 0;
    // The account of each link of the login, in the order of the link GUIDs, whatever the
    // account's kind; 0x8000004b when there is no such login (the list untouched).
    virtual oxa::result_t GetAllLinkedAccountGuidsForLogin(const oxa::guid_t& loginGuid,
                                                           oxa::types::vector_t<oxa::guid_t>& accountGuids) = 0;
    virtual oxa::result_t GetLogin(const oxa::guid_t& loginGuid, entity::LoginEntity& login) = 0;
    // Adds the login and links it to the web account.
    virtual oxa::result_t AddLogin(const oxa::guid_t& accountGuid, entity::LoginEntity& login) = 0;
    virtual oxa::result_t LinkLoginWithAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid) = 0;
    // Gives an account (of either kind) its own copy of a login that it shares: the copy
    // keeps the values of the open transaction, and the shared login gets back those of the
    // vault. 0x8000006a when the login has fewer than two links, 0x8000004c when it is not
    // linked to the account.
    virtual oxa::result_t UnlinkLoginFromAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid,
                                                 oxa::guid_t& newLoginGuid) = 0;
    // Changes the login for every account that shares it.
    virtual oxa::result_t UpdateLogin(const entity::LoginEntity& login) = 0;
    // Marks the login deleted; it stays stored for synchronization, with its links.
    virtual oxa::result_t RemoveLogin(const oxa::guid_t& loginGuid) = 0;
    // Fill the result (every field's finding and policy) and answer 0, with or without
    // findings; 0x8000004b when no validator is available.
    virtual oxa::result_t ValidateWebAccount(const oxa::guid_t& accountGuid,
                                             entity::validation::WebAccountValidationResult& result) = 0;
    virtual oxa::result_t ValidateWebLogin(const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                                           entity::validation::LoginValidationResult& result) = 0;

protected:
    ~IWebAccountContext() = default;
};

}  // namespace vlt::bl
