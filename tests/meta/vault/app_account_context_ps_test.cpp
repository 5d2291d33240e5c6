// The application account contexts across an in-process link: every method of the
// account context and of its group context reaches its counterpart with the caller's
// values in their order, in-out values come back as the vault left them whatever it
// answered, the login methods send the same argument bytes as the web account context's,
// and the stubs refuse numbers past their tables and damaged requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_account_context_ps.h"
#include "fake_account_logins.h"
#include "support/counted.h"
#include "vault_context_link.h"
#include "web_account_context_ps.h"

namespace {

using namespace vlt::meta::test;
using oxa::guid_t;
using oxa::result_t;
using oxa::types::vector_t;
using vlt::bl::IAppAccountContext;
using vlt::bl::IAppAccountGroupContext;
using vlt::bl::IWebAccountContext;
using vlt::bl::entity::AppAccountEntity;
using vlt::bl::entity::AppAccountGroupEntity;
using vlt::bl::entity::LoginEntity;
using vlt::bl::entity::validation::AppAccountValidationResult;
using vlt::bl::entity::validation::entity_validation_result;
using vlt::bl::entity::validation::GroupValidationResult;
using vlt::bl::entity::validation::LoginValidationResult;

AppAccountEntity Account(std::uint8_t guid, const char* name) {
  AppAccountEntity a;
  a.guid = Guid(guid);
  a.name = Wide(name);
  a.path = Wide("/usr/bin/mail");
  a.windowId = Wide("main");
  return a;
}

class FakeAppAccounts : public FakeAccountLogins<IAppAccountContext> {
 public:
  result_t GetAllAppAccounts(vector_t<AppAccountEntity>& accounts) override {
    seen = std::to_string(accounts.size());
    accounts.clear();
    accounts.push_back(Account(0x21, "Mail"));
    return log.Note("GetAllAppAccounts");
  }
  result_t GetAllAppAccountsInGroup(const guid_t& groupGuid, vector_t<AppAccountEntity>& accounts) override {
    seen = std::to_string(accounts.size());
    accounts.clear();
    return log.Note("GetAllAppAccountsInGroup", groupGuid);
  }
  result_t GetAppAccount(const guid_t& accountGuid, AppAccountEntity& account) override {
    seen = Narrow(account.name);
    account = Account(0x24, "Read");
    return log.Note("GetAppAccount", accountGuid);
  }
  result_t AddAppAccount(AppAccountEntity& account) override {
    seen = Narrow(account.name) + "|" + Narrow(account.path);
    const guid_t sent = account.guid;
    account.guid = Guid(0x41);
    return log.Note("AddAppAccount", sent);
  }
  result_t UpdateAppAccount(const AppAccountEntity& account) override {
    seen = Narrow(account.windowId);
    return log.Note("UpdateAppAccount", account.guid);
  }
  result_t RemoveAppAccount(const guid_t& accountGuid) override { return log.Note("RemoveAppAccount", accountGuid); }
  result_t GetAllLoginsForAppAccount(const guid_t& accountGuid, vector_t<LoginEntity>& logins) override {
    return ListLogins("GetAllLoginsForAppAccount", accountGuid, logins);
  }
  result_t ValidateAppAccount(const guid_t& accountGuid, AppAccountValidationResult& result) override {
    seen = std::to_string(result.path.policy.maxLength);
    result.windowId.validationResult = entity_validation_result::TooLong;
    return log.Note("ValidateAppAccount", accountGuid);
  }
  result_t ValidateAppLogin(const guid_t& accountGuid, const guid_t& loginGuid, LoginValidationResult& result) override {
    return ValidateLogin("ValidateAppLogin", accountGuid, loginGuid, result);
  }
};

class FakeAppGroups : public oxa::test::Counted<IAppAccountGroupContext> {
 public:
  result_t GetAllAppAccountGroups(vector_t<AppAccountGroupEntity>& groups) override {
    seen = std::to_string(groups.size());
    groups.clear();
    groups.push_back({Guid(0x51), Wide("Tools")});
    return log.Note("GetAllAppAccountGroups");
  }
  result_t GetAppAccountGroup(const guid_t& groupGuid, AppAccountGroupEntity& group) override {
    seen = Narrow(group.name);
    group = {Guid(0x52), Wide("Read")};
    return log.Note("GetAppAccountGroup", groupGuid);
  }
  result_t AddAppAccountGroup(AppAccountGroupEntity& group) override {
    seen = Narrow(group.name);
    const guid_t sent = group.guid;
    group.guid = Guid(0x53);
    return log.Note("AddAppAccountGroup", sent);
  }
  result_t UpdateAppAccountGroup(const AppAccountGroupEntity& group) override {
    seen = Narrow(group.name);
    return log.Note("UpdateAppAccountGroup", group.guid);
  }
  result_t RemoveAppAccountGroup(const guid_t& groupGuid) override {
    return log.Note("RemoveAppAccountGroup", groupGuid);
  }
  result_t ValidateAppAccountGroup(const guid_t& groupGuid, GroupValidationResult& result) override {
    seen = std::to_string(result.name.policy.maxLength);
    result.name.validationResult = entity_validation_result::NotUnique;
    return log.Note("ValidateAppAccountGroup", groupGuid);
  }
  CallLog log;
  std::string seen;
};

class AppAccountContextPS : public VaultContextLink {
 protected:
  FakeAppAccounts accounts;
  FakeAppGroups groups;
};

TEST_F(AppAccountContextPS, EachAccountMethodCarriesItsArgumentsBothWays) {
  oxa::objptr_t<IAppAccountContext> remote = Remote<IAppAccountContext>(&accounts);
  ASSERT_TRUE(remote);
  const guid_t g1 = Guid(0x31), g2 = Guid(0x32);
  vector_t<AppAccountEntity> list;
  AppAccountEntity account;
  vector_t<LoginEntity> logins;
  vector_t<guid_t> guids;
  LoginEntity login;
  guid_t copy;
  AppAccountValidationResult accountFindings{};
  LoginValidationResult loginFindings{};
  const auto reset = [&] {
    list.clear();
    list.push_back(Account(0x11, "Stale"));
    account = Account(0, "Caller");
    logins.clear();
    guids.clear();
    login = Login(0, "carol", "hunter2");
    copy = Guid(0x0c);
    accountFindings = AppAccountValidationResult{};
    accountFindings.path.policy.maxLength = 260;
    loginFindings = LoginValidationResult{};
    loginFindings.password.policy.minLength = 8;
  };
  const std::vector<MethodCase> cases = {
      {"GetAllAppAccounts", [&] { return remote->GetAllAppAccounts(list); }, {}, "1",
       [&] {
         ASSERT_EQ(list.size(), 1u);
         EXPECT_EQ(Narrow(list[0].path), "/usr/bin/mail");
       }},
      {"GetAllAppAccountsInGroup", [&] { return remote->GetAllAppAccountsInGroup(g1, list); }, {g1}, "1",
       [&] { EXPECT_TRUE(list.empty()); }},
      {"GetAppAccount", [&] { return remote->GetAppAccount(g1, account); }, {g1}, "Caller",
       [&] { EXPECT_EQ(account.guid, Guid(0x24)); }},
      {"AddAppAccount", [&] { return remote->AddAppAccount(account); }, {Guid(0)}, "Caller|/usr/bin/mail",
       [&] { EXPECT_EQ(account.guid, Guid(0x41)); }},
      {"UpdateAppAccount", [&] { return remote->UpdateAppAccount(Account(0x33, "Saved")); }, {Guid(0x33)}, "main",
       [] {}},
      {"RemoveAppAccount", [&] { return remote->RemoveAppAccount(g1); }, {g1}, "", [] {}, true},
      {"GetAllLoginsForAppAccount", [&] { return remote->GetAllLoginsForAppAccount(g1, logins); }, {g1}, "0",
       [&] {
         ASSERT_EQ(logins.size(), 1u);
         EXPECT_EQ(Narrow(logins[0].password), "s3cret");
       }},
      {"GetAllLinkedAccountGuidsForLogin", [&] { return remote->GetAllLinkedAccountGuidsForLogin(g2, guids); },
       {g2}, "0", [&] { EXPECT_EQ(guids, (vector_t<guid_t>{Guid(0x28), Guid(0x29)})); }},
      {"GetLogin", [&] { return remote->GetLogin(g2, login); }, {g2}, "carol",
       [&] { EXPECT_EQ(Narrow(login.password), "pa55"); }},
      {"AddLogin", [&] { return remote->AddLogin(g1, login); }, {g1, Guid(0)}, "carol|hunter2",
       [&] { EXPECT_EQ(login.guid, Guid(0x42)); }},
      {"LinkLoginWithAccount", [&] { return remote->LinkLoginWithAccount(g2, g1); }, {g2, g1}, "", [] {}, true},
      {"UnlinkLoginFromAccount", [&] { return remote->UnlinkLoginFromAccount(g2, g1, copy); }, {g2, g1, Guid(0x0c)},
       "", [&] { EXPECT_EQ(copy, Guid(0x43)); }, true},
      {"UpdateLogin", [&] { return remote->UpdateLogin(Login(0x34, "dan", "n3w")); }, {Guid(0x34)},
       "n3w|" + std::to_string(0x1122334455ll), [] {}},
      {"RemoveLogin", [&] { return remote->RemoveLogin(g2); }, {g2}, "", [] {}, true},
      {"ValidateAppAccount", [&] { return remote->ValidateAppAccount(g1, accountFindings); }, {g1}, "260",
       [&] { EXPECT_EQ(accountFindings.windowId.validationResult, entity_validation_result::TooLong); }},
      {"ValidateAppLogin", [&] { return remote->ValidateAppLogin(g1, g2, loginFindings); }, {g1, g2}, "8",
       [&] { EXPECT_EQ(loginFindings.password.validationResult, entity_validation_result::TooShort); }},
  };
  RunMethodCases<IAppAccountContext>(accounts, cases, {oxa::sOk, result_t(1), result_t(0x8000006au)}, reset);
  remote = nullptr;
  EXPECT_EQ(accounts.refs, 0);
}

TEST_F(AppAccountContextPS, EachGroupMethodCarriesItsArgumentsBothWays) {
  oxa::objptr_t<IAppAccountGroupContext> remote = Remote<IAppAccountGroupContext>(&groups);
  ASSERT_TRUE(remote);
  vector_t<AppAccountGroupEntity> list;
  AppAccountGroupEntity group;
  GroupValidationResult findings{};
  const auto reset = [&] {
    list.clear();
    list.push_back({Guid(0x11), Wide("Stale")});
    list.push_back({Guid(0x12), Wide("Stale too")});
    group = {Guid(0), Wide("Caller")};
    findings = GroupValidationResult{};
    findings.name.policy.maxLength = 100;
  };
  const std::vector<MethodCase> cases = {
      {"GetAllAppAccountGroups", [&] { return remote->GetAllAppAccountGroups(list); }, {}, "2",
       [&] {
         ASSERT_EQ(list.size(), 1u);
         EXPECT_EQ(Narrow(list[0].name), "Tools");
       }},
      {"GetAppAccountGroup", [&] { return remote->GetAppAccountGroup(Guid(0x13), group); }, {Guid(0x13)}, "Caller",
       [&] { EXPECT_EQ(group.guid, Guid(0x52)); }},
      {"AddAppAccountGroup", [&] { return remote->AddAppAccountGroup(group); }, {Guid(0)}, "Caller",
       [&] { EXPECT_EQ(group.guid, Guid(0x53)); }},
      {"UpdateAppAccountGroup",
       [&] { return remote->UpdateAppAccountGroup({Guid(0x14), Wide("Renamed")}); }, {Guid(0x14)}, "Renamed", [] {}},
      {"RemoveAppAccountGroup", [&] { return remote->RemoveAppAccountGroup(Guid(0x15)); }, {Guid(0x15)}, "", [] {},
       true},
      {"ValidateAppAccountGroup", [&] { return remote->ValidateAppAccountGroup(Guid(0x16), findings); }, {Guid(0x16)},
       "100", [&] { EXPECT_EQ(findings.name.validationResult, entity_validation_result::NotUnique); }},
  };
  RunMethodCases<IAppAccountGroupContext>(groups, cases, {oxa::sOk, result_t(1), result_t(0x8000006au)}, reset);
  remote = nullptr;
  EXPECT_EQ(groups.refs, 0);
}

// A web account context whose login methods behave as the application account fake's;
// its proxy's requests are compared with the application account context's.
class SilentWebAccounts : public FakeAccountLogins<IWebAccountContext> {
 public:
  using WebAccountEntity = vlt::bl::entity::WebAccountEntity;
  result_t GetAllWebAccounts(vector_t<WebAccountEntity>&) override { return oxa::sOk; }
  result_t GetAllWebAccountsInGroup(const guid_t&, vector_t<WebAccountEntity>&) override { return oxa::sOk; }
  result_t GetWebAccount(const guid_t&, WebAccountEntity&) override { return oxa::sOk; }
  result_t GetWebAccountByUrl(const oxa::string16_t&, WebAccountEntity&) override { return oxa::sOk; }
  result_t GetWebAccountByName(const oxa::string16_t&, WebAccountEntity&) override { return oxa::sOk; }
  result_t AddWebAccount(WebAccountEntity&) override { return oxa::sOk; }
  result_t UpdateWebAccount(const WebAccountEntity&) override { return oxa::sOk; }
  result_t RemoveWebAccount(const guid_t&) override { return oxa::sOk; }
  result_t GetAllLoginsForWebAccount(const guid_t& accountGuid, vector_t<LoginEntity>& logins) override {
    return ListLogins("GetAllLoginsForWebAccount", accountGuid, logins);
  }
  result_t ValidateWebAccount(const guid_t&, vlt::bl::entity::validation::WebAccountValidationResult&) override {
    return oxa::sOk;
  }
  result_t ValidateWebLogin(const guid_t& accountGuid, const guid_t& loginGuid, LoginValidationResult& result) override {
    return ValidateLogin("ValidateWebLogin", accountGuid, loginGuid, result);
  }
};

TEST_F(AppAccountContextPS, LoginMethodsSendTheWebAccountContextsRequests) {
  SilentWebAccounts web;
  oxa::objptr_t<IAppAccountContext> app = Remote<IAppAccountContext>(&accounts);
  oxa::objptr_t<IWebAccountContext> other = Remote<IWebAccountContext>(&web);
  ASSERT_TRUE(app && other);
  const guid_t account = Guid(0x61), loginGuid = Guid(0x62);
  vector_t<LoginEntity> logins;
  vector_t<guid_t> linked;
  LoginEntity login;
  guid_t copy;
  LoginValidationResult findings{};

  struct Pair {
    std::uint16_t appNumber;
    std::function<result_t(IAppAccountContext&)> onApp;
    std::function<result_t(IWebAccountContext&)> onWeb;
  };
  const Pair pairs[] = {
      {6, [&](IAppAccountContext& c) { return c.GetAllLoginsForAppAccount(account, logins); },
       [&](IWebAccountContext& c) { return c.GetAllLoginsForWebAccount(account, logins); }},
      {7, [&](IAppAccountContext& c) { return c.GetAllLinkedAccountGuidsForLogin(loginGuid, linked); },
       [&](IWebAccountContext& c) { return c.GetAllLinkedAccountGuidsForLogin(loginGuid, linked); }},
      {8, [&](IAppAccountContext& c) { return c.GetLogin(loginGuid, login); },
       [&](IWebAccountContext& c) { return c.GetLogin(loginGuid, login); }},
      {9, [&](IAppAccountContext& c) { return c.AddLogin(account, login); },
       [&](IWebAccountContext& c) { return c.AddLogin(account, login); }},
      {10, [&](IAppAccountContext& c) { return c.LinkLoginWithAccount(loginGuid, account); },
       [&](IWebAccountContext& c) { return c.LinkLoginWithAccount(loginGuid, account); }},
      {11, [&](IAppAccountContext& c) { return c.UnlinkLoginFromAccount(loginGuid, account, copy); },
       [&](IWebAccountContext& c) { return c.UnlinkLoginFromAccount(loginGuid, account, copy); }},
      {12, [&](IAppAccountContext& c) { return c.UpdateLogin(login); },
       [&](IWebAccountContext& c) { return c.UpdateLogin(login); }},
      {13, [&](IAppAccountContext& c) { return c.RemoveLogin(loginGuid); },
       [&](IWebAccountContext& c) { return c.RemoveLogin(loginGuid); }},
      {15, [&](IAppAccountContext& c) { return c.ValidateAppLogin(account, loginGuid, findings); },
       [&](IWebAccountContext& c) { return c.ValidateWebLogin(account, loginGuid, findings); }},
  };
  // Both calls of a pair start from the same caller's values.
  const auto reset = [&] {
    logins.clear();
    logins.push_back(Login(0x63, "eve", "pw"));
    linked.clear();
    login = Login(0x64, "frank", "pw2");
    copy = Guid(0x65);
    findings = LoginValidationResult{};
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.appNumber);
    reset();
    ASSERT_EQ(p.onApp(*app), oxa::sOk);
    EXPECT_EQ(client.lastMethod, p.appNumber);
    const std::vector<std::uint8_t> appRequest = client.lastArguments;
    reset();
    ASSERT_EQ(p.onWeb(*other), oxa::sOk);
    EXPECT_EQ(client.lastMethod, p.appNumber + 2);
    EXPECT_EQ(client.lastArguments, appRequest);
  }
}

TEST_F(AppAccountContextPS, NumbersPastEitherTableAreRefused) {
  ExpectNumbersBeyondRefused<IAppAccountContext>(&accounts, accounts.log, 16);
  ExpectNumbersBeyondRefused<IAppAccountGroupContext>(&groups, groups.log, 6);
}

}  // namespace
