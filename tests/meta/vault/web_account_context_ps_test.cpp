// The web account context across an in-process link: every method reaches its
// counterpart with the caller's values in their order (the login's and the account's GUIDs
// differ in order between the login methods), in-out values come back as the vault left
// them whatever it answered, the login's password travels like any other field, a failed
// call path leaves the caller's values alone, and the stub refuses numbers past its table
// and damaged requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_account_logins.h"
#include "support/counted.h"
#include "vault_context_link.h"
#include "web_account_context_ps.h"

namespace {

using namespace vlt::meta::test;
using oxa::guid_t;
using oxa::result_t;
using oxa::string16_t;
using oxa::types::vector_t;
using vlt::bl::IWebAccountContext;
using vlt::bl::entity::LoginEntity;
using vlt::bl::entity::WebAccountEntity;
using vlt::bl::entity::validation::entity_validation_result;
using vlt::bl::entity::validation::LoginValidationResult;
using vlt::bl::entity::validation::WebAccountValidationResult;

WebAccountEntity Account(std::uint8_t guid, const char* name) {
  WebAccountEntity a;
  a.guid = Guid(guid);
  a.name = Wide(name);
  a.url = Wide("https://example.test/");
  a.icon.push_back(7);
  a.isFavorite = true;
  return a;
}

class FakeWebAccounts : public FakeAccountLogins<IWebAccountContext> {
 public:
  result_t GetAllWebAccounts(vector_t<WebAccountEntity>& accounts) override {
    seen = std::to_string(accounts.size());
    accounts.clear();
    accounts.push_back(Account(0x21, "Mail"));
    return log.Note("GetAllWebAccounts");
  }
  result_t GetAllWebAccountsInGroup(const guid_t& groupGuid, vector_t<WebAccountEntity>& accounts) override {
    seen = std::to_string(accounts.size());
    accounts.clear();
    accounts.push_back(Account(0x22, "Grouped"));
    accounts.push_back(Account(0x23, "Grouped too"));
    return log.Note("GetAllWebAccountsInGroup", groupGuid);
  }
  result_t GetWebAccount(const guid_t& accountGuid, WebAccountEntity& account) override {
    seen = Narrow(account.name);
    account = Account(0x24, "Read");
    return log.Note("GetWebAccount", accountGuid);
  }
  result_t GetWebAccountByUrl(const string16_t& url, WebAccountEntity& account) override {
    seen = Narrow(url);
    account = Account(0x25, "By URL");
    return log.Note("GetWebAccountByUrl");
  }
  result_t GetWebAccountByName(const string16_t& name, WebAccountEntity& account) override {
    seen = Narrow(name);
    account = Account(0x26, "By name");
    return log.Note("GetWebAccountByName");
  }
  result_t AddWebAccount(WebAccountEntity& account) override {
    seen = Narrow(account.name) + "|" + Narrow(account.url);
    const guid_t sent = account.guid;
    account.guid = Guid(0x41);
    return log.Note("AddWebAccount", sent);
  }
  result_t UpdateWebAccount(const WebAccountEntity& account) override {
    seen = Narrow(account.name) + "|" + std::to_string(account.icon.size());
    return log.Note("UpdateWebAccount", account.guid);
  }
  result_t RemoveWebAccount(const guid_t& accountGuid) override { return log.Note("RemoveWebAccount", accountGuid); }
  result_t GetAllLoginsForWebAccount(const guid_t& accountGuid, vector_t<LoginEntity>& logins) override {
    return ListLogins("GetAllLoginsForWebAccount", accountGuid, logins);
  }
  result_t ValidateWebAccount(const guid_t& accountGuid, WebAccountValidationResult& result) override {
    seen = std::to_string(result.url.policy.maxLength);
    result.url.validationResult = entity_validation_result::InvalidFormat;
    result.name.validationResult = entity_validation_result::Required;
    return log.Note("ValidateWebAccount", accountGuid);
  }
  result_t ValidateWebLogin(const guid_t& accountGuid, const guid_t& loginGuid, LoginValidationResult& result) override {
    return ValidateLogin("ValidateWebLogin", accountGuid, loginGuid, result);
  }
};

// The caller's variables of one round of calls.
struct CallerValues {
  vector_t<WebAccountEntity> accounts;
  WebAccountEntity account = Account(0, "Caller");
  vector_t<LoginEntity> logins;
  vector_t<guid_t> guids;
  LoginEntity login = Login(0, "carol", "hunter2");
  guid_t copy = Guid(0x0c);
  WebAccountValidationResult accountFindings{};
  LoginValidationResult loginFindings{};

  CallerValues() {
    accounts.push_back(Account(0x11, "Stale"));
    guids.push_back(Guid(0x12));
    accountFindings.url.policy.maxLength = 2048;
    loginFindings.password.policy.minLength = 8;
  }
};

class WebAccountContextPS : public VaultContextLink {
 protected:
  FakeWebAccounts accounts;
};

TEST_F(WebAccountContextPS, EachMethodCarriesItsArgumentsBothWays) {
  oxa::objptr_t<IWebAccountContext> remote = Remote<IWebAccountContext>(&accounts);
  ASSERT_TRUE(remote);
  CallerValues v;
  const guid_t g1 = Guid(0x31), g2 = Guid(0x32);

  const std::vector<MethodCase> cases = {
      {"GetAllWebAccounts", [&] { return remote->GetAllWebAccounts(v.accounts); }, {}, "1",
       [&] {
         ASSERT_EQ(v.accounts.size(), 1u);
         EXPECT_EQ(Narrow(v.accounts[0].name), "Mail");
         EXPECT_EQ(v.accounts[0].icon.size(), 1u);
       }},
      {"GetAllWebAccountsInGroup", [&] { return remote->GetAllWebAccountsInGroup(g1, v.accounts); }, {g1}, "1",
       [&] {
         ASSERT_EQ(v.accounts.size(), 2u);
         EXPECT_EQ(v.accounts[1].guid, Guid(0x23));
       }},
      {"GetWebAccount", [&] { return remote->GetWebAccount(g1, v.account); }, {g1}, "Caller",
       [&] { EXPECT_EQ(v.account.guid, Guid(0x24)); }},
      {"GetWebAccountByUrl", [&] { return remote->GetWebAccountByUrl(Wide("https://a.test/x"), v.account); }, {},
       "https://a.test/x", [&] { EXPECT_EQ(Narrow(v.account.name), "By URL"); }},
      {"GetWebAccountByName", [&] { return remote->GetWebAccountByName(Wide("Bank"), v.account); }, {}, "Bank",
       [&] { EXPECT_EQ(v.account.guid, Guid(0x26)); }},
      // A new account goes with the null GUID and comes back with the vault's.
      {"AddWebAccount", [&] { return remote->AddWebAccount(v.account); }, {Guid(0)}, "Caller|https://example.test/",
       [&] {
         EXPECT_EQ(v.account.guid, Guid(0x41));
         EXPECT_EQ(Narrow(v.account.name), "Caller");
       }},
      {"UpdateWebAccount", [&] { return remote->UpdateWebAccount(Account(0x33, "Saved")); }, {Guid(0x33)}, "Saved|1",
       [] {}},
      {"RemoveWebAccount", [&] { return remote->RemoveWebAccount(g1); }, {g1}, "", [] {}, true},
      {"GetAllLoginsForWebAccount", [&] { return remote->GetAllLoginsForWebAccount(g1, v.logins); }, {g1}, "0",
       [&] {
         ASSERT_EQ(v.logins.size(), 1u);
         EXPECT_EQ(Narrow(v.logins[0].password), "s3cret");
       }},
      {"GetAllLinkedAccountGuidsForLogin", [&] { return remote->GetAllLinkedAccountGuidsForLogin(g2, v.guids); },
       {g2}, "1", [&] { EXPECT_EQ(v.guids, (vector_t<guid_t>{Guid(0x28), Guid(0x29)})); }, true},
      {"GetLogin", [&] { return remote->GetLogin(g2, v.login); }, {g2}, "carol",
       [&] {
         EXPECT_EQ(v.login.guid, Guid(0x2a));
         EXPECT_EQ(Narrow(v.login.password), "pa55");
       }},
      // The account first, then the login's (null) GUID from the structure.
      {"AddLogin", [&] { return remote->AddLogin(g1, v.login); }, {g1, Guid(0)}, "carol|hunter2",
       [&] { EXPECT_EQ(v.login.guid, Guid(0x42)); }},
      // The login first.
      {"LinkLoginWithAccount", [&] { return remote->LinkLoginWithAccount(g2, g1); }, {g2, g1}, "", [] {}, true},
      {"UnlinkLoginFromAccount", [&] { return remote->UnlinkLoginFromAccount(g2, g1, v.copy); }, {g2, g1, Guid(0x0c)},
       "", [&] { EXPECT_EQ(v.copy, Guid(0x43)); }, true},
      {"UpdateLogin", [&] { return remote->UpdateLogin(Login(0x34, "dan", "n3w")); }, {Guid(0x34)},
       "n3w|" + std::to_string(0x1122334455ll), [] {}},
      {"RemoveLogin", [&] { return remote->RemoveLogin(g2); }, {g2}, "", [] {}, true},
      {"ValidateWebAccount", [&] { return remote->ValidateWebAccount(g1, v.accountFindings); }, {g1}, "2048",
       [&] {
         EXPECT_EQ(v.accountFindings.url.validationResult, entity_validation_result::InvalidFormat);
         EXPECT_EQ(v.accountFindings.name.validationResult, entity_validation_result::Required);
         EXPECT_EQ(v.accountFindings.url.policy.maxLength, 2048u);
       }},
      // The account first, then the login.
      {"ValidateWebLogin", [&] { return remote->ValidateWebLogin(g1, g2, v.loginFindings); }, {g1, g2}, "8",
       [&] { EXPECT_EQ(v.loginFindings.password.validationResult, entity_validation_result::TooShort); }},
  };
  // The validations answer 0 with findings; the vault's failures bring the in-out values
  // back as well.
  RunMethodCases<IWebAccountContext>(accounts, cases, {oxa::sOk, result_t(0x8000006au), result_t(0x8000004bu)},
                                     [&] { v = CallerValues(); });
  remote = nullptr;
  EXPECT_EQ(accounts.refs, 0);
}

TEST_F(WebAccountContextPS, FailedCallPathLeavesTheCallersValues) {
  oxa::objptr_t<IWebAccountContext> remote = Remote<IWebAccountContext>(&accounts);
  ASSERT_TRUE(remote);
  client.closed = true;
  CallerValues v;
  EXPECT_EQ(remote->GetAllWebAccounts(v.accounts), oxa::eConnectionClosing);
  EXPECT_EQ(remote->AddLogin(Guid(1), v.login), oxa::eConnectionClosing);
  EXPECT_EQ(remote->UnlinkLoginFromAccount(Guid(1), Guid(2), v.copy), oxa::eConnectionClosing);
  ASSERT_EQ(v.accounts.size(), 1u);
  EXPECT_EQ(Narrow(v.accounts[0].name), "Stale");
  EXPECT_EQ(v.login.guid, Guid(0));
  EXPECT_EQ(v.copy, Guid(0x0c));
  EXPECT_TRUE(accounts.log.calls.empty());
  client.closed = false;
}

TEST_F(WebAccountContextPS, NumbersPastTheTableAreRefused) {
  ExpectNumbersBeyondRefused<IWebAccountContext>(&accounts, accounts.log, 18);
}

}  // namespace
