#pragma once

#include "bl/context_base.h"
#include "bl/iapp_account_context.h"

namespace vlt::bl {

// The application account context (see IAppAccountContext), the twin of the web account
// context (bl/web_account_context_impl.h) without the look-ups by URL and by name. It keeps
// nothing between calls; every method runs in the guarded frame (bl/guarded_context_frame.h).
class AppAccountContextImpl : public ContextBase<IAppAccountContext, AppAccountContextImpl> {
public:
    explicit AppAccountContextImpl(oxa::IServiceLocator* serviceLocator);

    oxa::result_t GetAllAppAccounts(oxa::types::vector_t<entity::AppAccountEntity>& accounts) override;
    oxa::result_t GetAllAppAccountsInGroup(const oxa::guid_t& groupGuid,
                                           oxa::types::vector_t<entity::AppAccountEntity>& accounts) override;
    oxa::result_t GetAppAccount(const oxa::guid_t& accountGuid, entity::AppAccountEntity& account) override;
    oxa::result_t AddAppAccount(entity::AppAccountEntity& account) override;
    oxa::result_t UpdateAppAccount(const entity::AppAccountEntity& account) override;
    oxa::result_t RemoveAppAccount(const oxa::guid_t& accountGuid) override;
    oxa::result_t GetAllLoginsForAppAccount(const oxa::guid_t& accountGuid,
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
    oxa::result_t ValidateAppAccount(const oxa::guid_t& accountGuid,
                                     entity::validation::AppAccountValidationResult& result) override;
    oxa::result_t ValidateAppLogin(const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                                   entity::validation::LoginValidationResult& result) override;

    // What the guarded frame traces through.
    using ContextBase::GetServiceLocator;
    using ContextBase::GetTracer;
};

}  // namespace vlt::bl
