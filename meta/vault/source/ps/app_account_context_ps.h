// Proxies and stubs of the application account context (IAppAccountContext, 0xe4958994:
// the accounts 0-5, their logins 6-13 as in the web account context, the validations 14
// and 15) and the application account group context (IAppAccountGroupContext, 0xe6018309).
#pragma once

#include "bl/iapp_account_context.h"
#include "bl/iapp_account_group_context.h"
#include "entity_context_ps.h"

namespace vlt::bl::IAppAccountContext_PSDeclarations {

using namespace oxa::remoting;
using namespace vlt::bl::ps;
using entity::AppAccountEntity;
using entity::validation::AppAccountValidationResult;
using entity::validation::LoginValidationResult;

class IAppAccountContext_Proxy : public AccountLoginsProxy<IAppAccountContext, 6> {
 public:
  using AccountList = oxa::types::vector_t<AppAccountEntity>;

  oxa::result_t GetAllAppAccounts(AccountList& accounts) override {
    return CallMethod<0, ListInOut<AppAccountEntity>>(accounts);
  }
  oxa::result_t GetAllAppAccountsInGroup(const oxa::guid_t& groupGuid, AccountList& accounts) override {
    return CallMethod<1, GuidIn, ListInOut<AppAccountEntity>>(groupGuid, accounts);
  }
  oxa::result_t GetAppAccount(const oxa::guid_t& accountGuid, AppAccountEntity& account) override {
    return CallMethod<2, GuidIn, StructInOut<AppAccountEntity>>(accountGuid, account);
  }
  oxa::result_t AddAppAccount(AppAccountEntity& account) override {
    return CallMethod<3, StructInOut<AppAccountEntity>>(account);
  }
  oxa::result_t UpdateAppAccount(const AppAccountEntity& account) override {
    return CallMethod<4, StructIn<AppAccountEntity>>(account);
  }
  oxa::result_t RemoveAppAccount(const oxa::guid_t& accountGuid) override { return CallMethod<5, GuidIn>(accountGuid); }
  oxa::result_t GetAllLoginsForAppAccount(const oxa::guid_t& accountGuid, LoginList& logins) override {
    return CallGetAllLogins(accountGuid, logins);
  }
  oxa::result_t ValidateAppAccount(const oxa::guid_t& accountGuid, AppAccountValidationResult& result) override {
    return CallMethod<14, GuidIn, StructInOut<AppAccountValidationResult>>(accountGuid, result);
  }
  oxa::result_t ValidateAppLogin(const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                                 LoginValidationResult& result) override {
    return CallValidateLogin<15>(accountGuid, loginGuid, result);
  }
};

class IAppAccountContext_Stub : public StubBase<IAppAccountContext> {
 public:
  using I = IAppAccountContext;
  using methods = typename JoinMethods<
      MethodList<Method<&I::GetAllAppAccounts, ListInOut<AppAccountEntity>>,
                 Method<&I::GetAllAppAccountsInGroup, GuidIn, ListInOut<AppAccountEntity>>,
                 Method<&I::GetAppAccount, GuidIn, StructInOut<AppAccountEntity>>,
                 Method<&I::AddAppAccount, StructInOut<AppAccountEntity>>,
                 Method<&I::UpdateAppAccount, StructIn<AppAccountEntity>>,  //
                 Method<&I::RemoveAppAccount, GuidIn>>,
      AccountLoginMethods<I, &I::GetAllLoginsForAppAccount>,
      MethodList<Method<&I::ValidateAppAccount, GuidIn, StructInOut<AppAccountValidationResult>>,
                 ValidateLoginMethod<&I::ValidateAppLogin>>>::type;
};

}  // namespace vlt::bl::IAppAccountContext_PSDeclarations

namespace vlt::bl::IAppAccountGroupContext_PSDeclarations {

using namespace oxa::remoting;
using namespace vlt::bl::ps;
using entity::AppAccountGroupEntity;
using entity::validation::GroupValidationResult;

class IAppAccountGroupContext_Proxy : public ProxyFor<IAppAccountGroupContext> {
 public:
  oxa::result_t GetAllAppAccountGroups(oxa::types::vector_t<AppAccountGroupEntity>& groups) override {
    return CallMethod<0, ListInOut<AppAccountGroupEntity>>(groups);
  }
  oxa::result_t GetAppAccountGroup(const oxa::guid_t& groupGuid, AppAccountGroupEntity& group) override {
    return CallMethod<1, GuidIn, StructInOut<AppAccountGroupEntity>>(groupGuid, group);
  }
  oxa::result_t AddAppAccountGroup(AppAccountGroupEntity& group) override {
    return CallMethod<2, StructInOut<AppAccountGroupEntity>>(group);
  }
  oxa::result_t UpdateAppAccountGroup(const AppAccountGroupEntity& group) override {
    return CallMethod<3, StructIn<AppAccountGroupEntity>>(group);
  }
  oxa::result_t RemoveAppAccountGroup(const oxa::guid_t& groupGuid) override {
    return CallMethod<4, GuidIn>(groupGuid);
  }
  oxa::result_t ValidateAppAccountGroup(const oxa::guid_t& groupGuid, GroupValidationResult& result) override {
    return CallMethod<5, GuidIn, StructInOut<GroupValidationResult>>(groupGuid, result);
  }
};

class IAppAccountGroupContext_Stub : public StubBase<IAppAccountGroupContext> {
 public:
  using I = IAppAccountGroupContext;
  using methods = GroupContextMethods<AppAccountGroupEntity, &I::GetAllAppAccountGroups, &I::GetAppAccountGroup,
                                      &I::AddAppAccountGroup, &I::UpdateAppAccountGroup, &I::RemoveAppAccountGroup,
                                      &I::ValidateAppAccountGroup>;
};

}  // namespace vlt::bl::IAppAccountGroupContext_PSDeclarations
