// Proxy and stub of the web account context (IWebAccountContext, 0x246a6ab7): the accounts
// (methods 0-7), their logins (8-15, the run shared with the application account context)
// and the two validations (16, 17).
#pragma once

#include "bl/iweb_account_context.h"
#include "entity_context_ps.h"
#include "oxa/rtl/string.h"

namespace vlt::bl::IWebAccountContext_PSDeclarations {

using namespace oxa::remoting;
using namespace vlt::bl::ps;
using entity::WebAccountEntity;
using entity::validation::LoginValidationResult;
using entity::validation::WebAccountValidationResult;

class IWebAccountContext_Proxy : public AccountLoginsProxy<IWebAccountContext, 8> {
 public:
  using AccountList = oxa::types::vector_t<WebAccountEntity>;

  oxa::result_t GetAllWebAccounts(AccountList& accounts) override {
    return CallMethod<0, ListInOut<WebAccountEntity>>(accounts);
  }
  oxa::result_t GetAllWebAccountsInGroup(const oxa::guid_t& groupGuid, AccountList& accounts) override {
    return CallMethod<1, GuidIn, ListInOut<WebAccountEntity>>(groupGuid, accounts);
  }
  oxa::result_t GetWebAccount(const oxa::guid_t& accountGuid, WebAccountEntity& account) override {
    return CallMethod<2, GuidIn, StructInOut<WebAccountEntity>>(accountGuid, account);
  }
  oxa::result_t GetWebAccountByUrl(const oxa::string16_t& url, WebAccountEntity& account) override {
    return CallMethod<3, InScalar<oxa::string16_t>, StructInOut<WebAccountEntity>>(url, account);
  }
  oxa::result_t GetWebAccountByName(const oxa::string16_t& name, WebAccountEntity& account) override {
    return CallMethod<4, InScalar<oxa::string16_t>, StructInOut<WebAccountEntity>>(name, account);
  }
  oxa::result_t AddWebAccount(WebAccountEntity& account) override {
    return CallMethod<5, StructInOut<WebAccountEntity>>(account);
  }
  oxa::result_t UpdateWebAccount(const WebAccountEntity& account) override {
    return CallMethod<6, StructIn<WebAccountEntity>>(account);
  }
  oxa::result_t RemoveWebAccount(const oxa::guid_t& accountGuid) override { return CallMethod<7, GuidIn>(accountGuid); }
  oxa::result_t GetAllLoginsForWebAccount(const oxa::guid_t& accountGuid, LoginList& logins) override {
    return CallGetAllLogins(accountGuid, logins);
  }
  oxa::result_t ValidateWebAccount(const oxa::guid_t& accountGuid, WebAccountValidationResult& result) override {
    return CallMethod<16, GuidIn, StructInOut<WebAccountValidationResult>>(accountGuid, result);
  }
  oxa::result_t ValidateWebLogin(const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                                 LoginValidationResult& result) override {
    return CallValidateLogin<17>(accountGuid, loginGuid, result);
  }
};

class IWebAccountContext_Stub : public StubBase<IWebAccountContext> {
 public:
  using I = IWebAccountContext;
  using methods = typename JoinMethods<
      MethodList<Method<&I::GetAllWebAccounts, ListInOut<WebAccountEntity>>,
                 Method<&I::GetAllWebAccountsInGroup, GuidIn, ListInOut<WebAccountEntity>>,
                 Method<&I::GetWebAccount, GuidIn, StructInOut<WebAccountEntity>>,
                 Method<&I::GetWebAccountByUrl, InScalar<oxa::string16_t>, StructInOut<WebAccountEntity>>,
                 Method<&I::GetWebAccountByName, InScalar<oxa::string16_t>, StructInOut<WebAccountEntity>>,
                 Method<&I::AddWebAccount, StructInOut<WebAccountEntity>>,
                 Method<&I::UpdateWebAccount, StructIn<WebAccountEntity>>,  //
                 Method<&I::RemoveWebAccount, GuidIn>>,
      AccountLoginMethods<I, &I::GetAllLoginsForWebAccount>,
      MethodList<Method<&I::ValidateWebAccount, GuidIn, StructInOut<WebAccountValidationResult>>,
                 ValidateLoginMethod<&I::ValidateWebLogin>>>::type;
};

}  // namespace vlt::bl::IWebAccountContext_PSDeclarations
