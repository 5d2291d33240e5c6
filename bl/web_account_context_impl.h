#pragma once

#include "bl/context_base.h"
#include "bl/iweb_account_context.h"

namespace vlt::bl {

// The web account context (see IWebAccountContext). It keeps nothing between calls: every
// call takes its accounts database (or the validator) from the distributor anew and holds
// it to its end. Every method runs in the guarded frame (bl/guarded_context_frame.h): an
// entry line at level 800 (none for the two validations) and every failure answered as a
// result code with a line at level 300.
class WebAccountContextImpl : public ContextBase<IWebAccountContext, WebAccountContextImpl> {
public:
    explicit WebAccountContextImpl(oxa::IServiceLocator* serviceLocator);

    oxa::result_t GetAllWebAccounts(oxa::types::vector_t<entity::WebAccountEntity>& accounts) override;
    oxa::result_t GetAllWebAccountsInGroup(const oxa::guid_t& groupGuid,
                                           oxa::types::vector_t<entity::WebAccountEntity>& accounts) override;
    oxa::result_t GetWebAccount(const oxa::guid_t& accountGuid, entity::WebAccountEntity& account) override;
    oxa::result_t GetWebAccountByUrl(const oxa::string16_t& url, entity::WebAccountEntity& account) override;
    oxa::result_t GetWebAccountByName(const oxa::string16_t& name, entity::WebAccountEntity& account) override;
    oxa::result_t AddWebAccount(entity::WebAccountEntity& account) override;
    oxa::result_t UpdateWebAccount(const entity::WebAccountEntity& account) override;
    oxa::result_t RemoveWebAccount(const oxa::guid_t& accountGuid) override;
    oxa::result_t GetAllLoginsForWebAccount(const oxa::guid_t& accountGuid,
                                            oxa::types::vector_t<entity::LoginEntity>& logins) override;
    oxa::result_t GetAllLinkedAccountGuidsForLogin(const oxa::guid_t& loginGuid,
                                                   oxa::types::vector_t<oxa::guid_t>& accountGuids) override;
    oxa::result_t GetLogin(const oxa::guid_t& loginGuid, entity::LoginEntity& login) override;
    oxa::result_t AddLogin(const oxa::guid_t& accountGuid, entity::LoginEntity& login) override;
    oxa::result_t LinkLoginWithAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid) override;
    oxa::result_t UnlinkLoginFromAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid,
                                         oxa::guid_t& newLoginGuid) override;
    oxa::result_t UpdateLogin(const entity::LoginEntity& login) override;
    oxa::result_t RemoveLogin(const oxa::guid_t& loginGuid) override;
    oxa::result_t ValidateWebAccount(const oxa::guid_t& accountGuid,
                                     entity::validation::WebAccountValidationResult& result) override;
    oxa::result_t ValidateWebLogin(const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                                   entity::validation::LoginValidationResult& result) override;

    // What the guarded frame traces through.
    using ContextBase::GetServiceLocator;
    using ContextBase::GetTracer;
};

}  // namespace vlt::bl
