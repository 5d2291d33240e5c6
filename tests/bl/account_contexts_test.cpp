// The web and application account contexts as clients reach them through the database
// context over a vault: transactions, GUID rules and result codes, the look-ups by URL and
// by name, and logins shared between accounts.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bl/iapp_account_context.h"
#include "bl/iweb_account_context.h"
#include "database_context_fixture.h"

namespace {

using vlt::bl::IAppAccountContext;
using vlt::bl::IWebAccountContext;
using vlt::bl::entity::AppAccountEntity;
using vlt::bl::entity::LoginEntity;
using vlt::bl::entity::WebAccountEntity;

// A GUID that no entry of the test vault has; last tells several apart.
oxa::guid_t NoSuchGuid(std::uint8_t last) {
    oxa::guid_t guid;
    guid.data[0] = 0x5a;
    guid.data[15] = last;
    return guid;
}

constexpr oxa::result_t kNoDatabase = oxa::eInvalidState;  // 0x8000006a
constexpr oxa::result_t kBadArgument = oxa::eInvalidArgument;  // 0x80000046
constexpr oxa::result_t kNotFound = oxa::eNotFound;  // 0x8000004c
constexpr oxa::result_t kFailed = oxa::eFail;  // 0x8000004b

WebAccountEntity Web(const char16_t* name, const char16_t* url) {
    WebAccountEntity account;
    account.name = name;
    account.url = url;
    return account;
}

AppAccountEntity App(const char16_t* name, const char16_t* path) {
    AppAccountEntity account;
    account.name = name;
    account.path = path;
    return account;
}

LoginEntity Login(const char16_t* user, const char16_t* password) {
    LoginEntity login;
    login.login = user;
    login.password = password;
    return login;
}

class AccountContexts : public bl_test::DatabaseContextFixture {
protected:
    void SetUp() override {
        DatabaseContextFixture::SetUp();
        web = Get(&vlt::bl::IDatabaseContext::GetWebAccountContext);
        app = Get(&vlt::bl::IDatabaseContext::GetAppAccountContext);
        ASSERT_TRUE(web && app);
    }

    // Lines at level 300 written so far.
    std::size_t FailureLines() {
        const auto levels = m_locator.tracer.lineLevels;
        return static_cast<std::size_t>(std::count(levels.begin(), levels.end(), oxa::ITracer::kError));
    }

    oxa::guid_t AddWeb(const char16_t* name, const char16_t* url) {
        WebAccountEntity account = Web(name, url);
        EXPECT_EQ(web->AddWebAccount(account), 0);
        return account.guid;
    }
    oxa::guid_t AddApp(const char16_t* name) {
        AppAccountEntity account = App(name, u"/usr/bin/tool");
        EXPECT_EQ(app->AddAppAccount(account), 0);
        return account.guid;
    }

    oxa::objptr_t<IWebAccountContext> web;
    oxa::objptr_t<IAppAccountContext> app;
};

TEST_F(AccountContexts, AnswerTheirOwnInterfaceOnly) {
    struct Case {
        oxa::IObject* context;
        oxa::iid_t own;
        oxa::iid_t other;
    };
    for (const Case& c : {Case{web.get(), oxa::iid_of<IWebAccountContext>, oxa::iid_of<IAppAccountContext>},
                          Case{app.get(), oxa::iid_of<IAppAccountContext>, oxa::iid_of<IWebAccountContext>}}) {
        void* out = nullptr;
        ASSERT_EQ(c.context->QueryInterface(c.own, &out), 0);
        EXPECT_EQ(out, c.context);
        c.context->Release();
        void* untouched = &out;
        EXPECT_EQ(c.context->QueryInterface(c.other, &untouched), oxa::eNoInterface);
        EXPECT_EQ(untouched, &out);
    }
}

// Changes and validations need a transaction; with the vault locked nothing is reached.
TEST_F(AccountContexts, WithoutATransactionOrAVault) {
    Begin();
    const oxa::guid_t webGuid = AddWeb(u"w", u"https://example.org");
    const oxa::guid_t appGuid = AddApp(u"a");
    LoginEntity login = Login(u"u", u"p");
    ASSERT_EQ(web->AddLogin(webGuid, login), 0);
    Commit();

    vlt::bl::entity::validation::WebAccountValidationResult webResult;
    vlt::bl::entity::validation::AppAccountValidationResult appResult;
    vlt::bl::entity::validation::LoginValidationResult loginResult;
    oxa::guid_t newGuid;
    const std::vector<std::pair<const char*, std::function<oxa::result_t()>>> writes = {
        {"AddWebAccount", [&] { auto a = Web(u"x", u"https://x.org"); return web->AddWebAccount(a); }},
        {"UpdateWebAccount", [&] { auto a = Web(u"x", u"https://x.org"); a.guid = webGuid; return web->UpdateWebAccount(a); }},
        {"RemoveWebAccount", [&] { return web->RemoveWebAccount(webGuid); }},
        {"web AddLogin", [&] { auto l = Login(u"v", u"q"); return web->AddLogin(webGuid, l); }},
        {"web LinkLoginWithAccount", [&] { return web->LinkLoginWithAccount(login.guid, webGuid); }},
        {"web UnlinkLoginFromAccount", [&] { return web->UnlinkLoginFromAccount(login.guid, webGuid, newGuid); }},
        {"web UpdateLogin", [&] { return web->UpdateLogin(login); }},
        {"web RemoveLogin", [&] { return web->RemoveLogin(login.guid); }},
        {"ValidateWebAccount", [&] { return web->ValidateWebAccount(webGuid, webResult); }},
        {"ValidateWebLogin", [&] { return web->ValidateWebLogin(webGuid, login.guid, loginResult); }},
        {"AddAppAccount", [&] { auto a = App(u"x", u"/x"); return app->AddAppAccount(a); }},
        {"UpdateAppAccount", [&] { auto a = App(u"x", u"/x"); a.guid = appGuid; return app->UpdateAppAccount(a); }},
        {"RemoveAppAccount", [&] { return app->RemoveAppAccount(appGuid); }},
        {"app AddLogin", [&] { auto l = Login(u"v", u"q"); return app->AddLogin(appGuid, l); }},
        {"app LinkLoginWithAccount", [&] { return app->LinkLoginWithAccount(login.guid, appGuid); }},
        {"app UnlinkLoginFromAccount", [&] { return app->UnlinkLoginFromAccount(login.guid, appGuid, newGuid); }},
        {"app UpdateLogin", [&] { return app->UpdateLogin(login); }},
        {"app RemoveLogin", [&] { return app->RemoveLogin(login.guid); }},
        {"ValidateAppAccount", [&] { return app->ValidateAppAccount(appGuid, appResult); }},
        {"ValidateAppLogin", [&] { return app->ValidateAppLogin(appGuid, login.guid, loginResult); }},
    };
    for (const auto& [name, call] : writes) EXPECT_EQ(call(), kNoDatabase) << name;

    // Reads work on the vault.
    oxa::types::vector_t<WebAccountEntity> webAccounts;
    ASSERT_EQ(web->GetAllWebAccounts(webAccounts), 0);
    ASSERT_EQ(webAccounts.size(), 1u);
    oxa::types::vector_t<AppAccountEntity> appAccounts;
    ASSERT_EQ(app->GetAllAppAccounts(appAccounts), 0);
    ASSERT_EQ(appAccounts.size(), 1u);

    Lock();
    WebAccountEntity webAccount;
    AppAccountEntity appAccount;
    LoginEntity read;
    oxa::types::vector_t<oxa::guid_t> guids;
    oxa::types::vector_t<LoginEntity> logins;
    const std::vector<std::pair<const char*, std::function<oxa::result_t()>>> reads = {
        {"GetAllWebAccounts", [&] { return web->GetAllWebAccounts(webAccounts); }},
        {"GetWebAccount", [&] { return web->GetWebAccount(webGuid, webAccount); }},
        {"GetWebAccountByUrl", [&] { return web->GetWebAccountByUrl(u"https://example.org", webAccount); }},
        {"GetWebAccountByName", [&] { return web->GetWebAccountByName(u"w", webAccount); }},
        {"web GetLogin", [&] { return web->GetLogin(login.guid, read); }},
        {"GetAllLoginsForWebAccount", [&] { return web->GetAllLoginsForWebAccount(webGuid, logins); }},
        {"GetAllAppAccounts", [&] { return app->GetAllAppAccounts(appAccounts); }},
        {"GetAppAccount", [&] { return app->GetAppAccount(appGuid, appAccount); }},
        {"app GetAllLinkedAccountGuidsForLogin", [&] { return app->GetAllLinkedAccountGuidsForLogin(login.guid, guids); }},
    };
    m_locator.tracer.Clear();
    for (const auto& [name, call] : reads) EXPECT_EQ(call(), kNoDatabase) << name;
    EXPECT_EQ(FailureLines(), reads.size());
}

TEST_F(AccountContexts, WebAccountsAddedReadChangedAndRemoved) {
    Begin();
    WebAccountEntity account = Web(u"Example \u00e9", u"https://example.org/login");
    ASSERT_EQ(web->AddWebAccount(account), 0);
    ASSERT_NE(account.guid, oxa::guid_t{});
    WebAccountEntity withGuid = Web(u"set", u"https://set.org");
    withGuid.guid = NoSuchGuid(1);
    EXPECT_EQ(web->AddWebAccount(withGuid), kFailed);

    WebAccountEntity read;
    ASSERT_EQ(web->GetWebAccount(account.guid, read), 0);
    EXPECT_EQ(read.name, account.name);
    EXPECT_EQ(read.parentGroupGuid, oxa::guid_t{});
    EXPECT_EQ(web->GetWebAccount(NoSuchGuid(2), read), kFailed);

    read.comment = u"changed";
    ASSERT_EQ(web->UpdateWebAccount(read), 0);
    WebAccountEntity nullGuid = read;
    nullGuid.guid = oxa::guid_t{};
    EXPECT_EQ(web->UpdateWebAccount(nullGuid), kFailed);

    oxa::types::vector_t<WebAccountEntity> inRoot;
    ASSERT_EQ(web->GetAllWebAccountsInGroup(oxa::guid_t{}, inRoot), 0);
    ASSERT_EQ(inRoot.size(), 1u);
    EXPECT_EQ(inRoot[0].comment, u"changed");
    EXPECT_EQ(web->GetAllWebAccountsInGroup(NoSuchGuid(3), inRoot), kFailed);
    Commit();

    Begin();
    m_locator.tracer.Clear();
    EXPECT_EQ(web->RemoveWebAccount(oxa::guid_t{}), kFailed);
    EXPECT_EQ(web->RemoveWebAccount(NoSuchGuid(4)), kFailed);
    EXPECT_EQ(FailureLines(), 2u);
    ASSERT_EQ(web->RemoveWebAccount(account.guid), 0);
    oxa::types::vector_t<WebAccountEntity> all;
    ASSERT_EQ(web->GetAllWebAccounts(all), 0);
    EXPECT_TRUE(all.empty());
    Rollback();
    ASSERT_EQ(web->GetAllWebAccounts(all), 0);
    EXPECT_EQ(all.size(), 1u);
}

// The look-up by URL reads the vault as last committed; the look-up by name the current view.
TEST_F(AccountContexts, WebAccountsFoundByUrlAndByName) {
    Begin();
    const oxa::guid_t first = AddWeb(u"same", u"https://one.example.org");
    const oxa::guid_t second = AddWeb(u"same", u"https://two.example.org");
    Commit();

    Begin();
    const oxa::guid_t added = AddWeb(u"new", u"https://new.example.org");
    ASSERT_EQ(web->RemoveWebAccount(first), 0);
    m_locator.tracer.Clear();
    WebAccountEntity found;
    EXPECT_EQ(web->GetWebAccountByUrl(u"https://new.example.org", found), kNotFound);
    ASSERT_EQ(web->GetWebAccountByUrl(u"https://one.example.org", found), 0);
    EXPECT_EQ(found.guid, first);
    ASSERT_EQ(web->GetWebAccountByName(u"new", found), 0);
    EXPECT_EQ(found.guid, added);
    ASSERT_EQ(web->GetWebAccountByName(u"same", found), 0);
    EXPECT_EQ(found.guid, second) << "the removed account is left out";
    EXPECT_EQ(web->GetWebAccountByName(u"nobody", found), kNotFound);
    EXPECT_EQ(FailureLines(), 0u);
    Commit();

    EXPECT_EQ(web->GetWebAccountByUrl(u"https://one.example.org", found), kNotFound);
    ASSERT_EQ(web->GetWebAccountByUrl(u"https://new.example.org", found), 0);
    EXPECT_EQ(found.guid, added);

    // Of two accounts of one name, the lower GUID.
    Begin();
    const oxa::guid_t third = AddWeb(u"same", u"https://three.example.org");
    ASSERT_EQ(web->GetWebAccountByName(u"same", found), 0);
    EXPECT_EQ(found.guid, std::min(second, third, [](const oxa::guid_t& a, const oxa::guid_t& b) {
                  return std::lexicographical_compare(a.data, a.data + 16, b.data, b.data + 16);
              }));
}

TEST_F(AccountContexts, AppAccountsAddedReadChangedAndRemoved) {
    Begin();
    AppAccountEntity account = App(u"Tool", u"/usr/bin/tool");
    account.windowId = u"main";
    ASSERT_EQ(app->AddAppAccount(account), 0);
    AppAccountEntity read;
    ASSERT_EQ(app->GetAppAccount(account.guid, read), 0);
    EXPECT_EQ(read.path, u"/usr/bin/tool");
    EXPECT_EQ(read.windowId, u"main");
    AppAccountEntity again = account;
    EXPECT_EQ(app->AddAppAccount(again), kFailed);

    const oxa::guid_t webGuid = AddWeb(u"w", u"https://w.org");
    EXPECT_EQ(app->GetAppAccount(webGuid, read), kFailed);
    oxa::types::vector_t<AppAccountEntity> listed;
    ASSERT_EQ(app->GetAllAppAccountsInGroup(oxa::guid_t{}, listed), 0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].guid, account.guid);

    read.deviceName = u"desk";
    ASSERT_EQ(app->UpdateAppAccount(read), 0);
    ASSERT_EQ(app->GetAppAccount(account.guid, read), 0);
    EXPECT_EQ(read.deviceName, u"desk");
    EXPECT_EQ(app->RemoveAppAccount(webGuid), kFailed);
    ASSERT_EQ(app->RemoveAppAccount(account.guid), 0);
    ASSERT_EQ(app->GetAllAppAccounts(listed), 0);
    EXPECT_TRUE(listed.empty());
}

TEST_F(AccountContexts, LoginsAddedAndLinkedAcrossKinds) {
    Begin();
    const oxa::guid_t webGuid = AddWeb(u"w", u"https://w.org");
    const oxa::guid_t appGuid = AddApp(u"a");
    LoginEntity login = Login(u"user", u"secret");
    EXPECT_EQ(web->AddLogin(appGuid, login), kBadArgument);
    EXPECT_EQ(app->AddLogin(webGuid, login), kBadArgument);
    ASSERT_EQ(web->AddLogin(webGuid, login), 0);
    ASSERT_NE(login.guid, oxa::guid_t{});
    LoginEntity again = login;
    EXPECT_EQ(app->AddLogin(appGuid, again), kFailed);

    EXPECT_EQ(app->LinkLoginWithAccount(NoSuchGuid(1), appGuid), kBadArgument);
    EXPECT_EQ(app->LinkLoginWithAccount(login.guid, webGuid), kBadArgument);
    ASSERT_EQ(app->LinkLoginWithAccount(login.guid, appGuid), 0);

    oxa::types::vector_t<oxa::guid_t> accounts;
    ASSERT_EQ(web->GetAllLinkedAccountGuidsForLogin(login.guid, accounts), 0);
    std::vector<oxa::guid_t> linked(accounts.begin(), accounts.end());
    std::sort(linked.begin(), linked.end());
    std::vector<oxa::guid_t> expected{webGuid, appGuid};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(linked, expected);
    accounts.push_back(NoSuchGuid(9));
    EXPECT_EQ(app->GetAllLinkedAccountGuidsForLogin(NoSuchGuid(2), accounts), kFailed);
    EXPECT_EQ(accounts.size(), 3u) << "left as it was";

    // Either context lists the logins of an account of either kind.
    oxa::types::vector_t<LoginEntity> logins;
    ASSERT_EQ(app->GetAllLoginsForAppAccount(webGuid, logins), 0);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].password, u"secret");
    ASSERT_EQ(web->GetAllLoginsForWebAccount(appGuid, logins), 0);
    EXPECT_EQ(logins.size(), 1u);

    LoginEntity changed = login;
    changed.comment = u"shared";
    ASSERT_EQ(app->UpdateLogin(changed), 0);
    LoginEntity read;
    ASSERT_EQ(web->GetLogin(login.guid, read), 0);
    EXPECT_EQ(read.comment, u"shared");

    EXPECT_EQ(web->RemoveLogin(oxa::guid_t{}), kFailed);
    ASSERT_EQ(web->RemoveLogin(login.guid), 0);
    ASSERT_EQ(web->GetAllLoginsForWebAccount(webGuid, logins), 0);
    EXPECT_TRUE(logins.empty());
}

// A shared login is taken from one account by giving it a copy with the transaction's values;
// the shared login gets back the vault's values.
TEST_F(AccountContexts, UnlinkGivesTheAccountItsOwnLogin) {
    Begin();
    const oxa::guid_t webGuid = AddWeb(u"w", u"https://w.org");
    const oxa::guid_t appGuid = AddApp(u"a");
    const oxa::guid_t otherGuid = AddWeb(u"other", u"https://other.org");
    LoginEntity shared = Login(u"user", u"committed");
    ASSERT_EQ(web->AddLogin(webGuid, shared), 0);
    LoginEntity single = Login(u"alone", u"p");
    ASSERT_EQ(web->AddLogin(otherGuid, single), 0);
    Commit();

    Begin();
    oxa::guid_t newGuid = NoSuchGuid(7);
    EXPECT_EQ(web->UnlinkLoginFromAccount(single.guid, otherGuid, newGuid), kNoDatabase) << "one link only";
    ASSERT_EQ(app->LinkLoginWithAccount(shared.guid, appGuid), 0);
    EXPECT_EQ(web->UnlinkLoginFromAccount(shared.guid, otherGuid, newGuid), kNotFound);
    EXPECT_EQ(web->UnlinkLoginFromAccount(NoSuchGuid(3), webGuid, newGuid), kBadArgument);
    EXPECT_EQ(web->UnlinkLoginFromAccount(shared.guid, NoSuchGuid(4), newGuid), kBadArgument);
    EXPECT_EQ(newGuid, NoSuchGuid(7));

    LoginEntity edited = shared;
    edited.password = u"edited";
    edited.comment = u"in the transaction";
    ASSERT_EQ(web->UpdateLogin(edited), 0);
    ASSERT_EQ(app->UnlinkLoginFromAccount(shared.guid, appGuid, newGuid), 0);
    ASSERT_NE(newGuid, shared.guid);

    LoginEntity copy;
    ASSERT_EQ(app->GetLogin(newGuid, copy), 0);
    EXPECT_EQ(copy.login, u"user");
    EXPECT_EQ(copy.password, u"edited");
    EXPECT_EQ(copy.comment, u"in the transaction");
    LoginEntity restored;
    ASSERT_EQ(web->GetLogin(shared.guid, restored), 0);
    EXPECT_EQ(restored.password, u"committed");
    EXPECT_EQ(restored.comment, u"");

    oxa::types::vector_t<oxa::guid_t> accounts;
    ASSERT_EQ(web->GetAllLinkedAccountGuidsForLogin(shared.guid, accounts), 0);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0], webGuid);
    oxa::types::vector_t<LoginEntity> logins;
    ASSERT_EQ(app->GetAllLoginsForAppAccount(appGuid, logins), 0);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].guid, newGuid);
    Commit();

    // A login that exists only in the transaction has nothing to be restored to: the copy is
    // made, then the method fails.
    Begin();
    LoginEntity fresh = Login(u"fresh", u"p");
    ASSERT_EQ(web->AddLogin(webGuid, fresh), 0);
    ASSERT_EQ(app->LinkLoginWithAccount(fresh.guid, appGuid), 0);
    EXPECT_EQ(app->UnlinkLoginFromAccount(fresh.guid, appGuid, newGuid), kFailed);
    Rollback();
}

TEST_F(AccountContexts, ValidationOfUnknownAccounts) {
    Begin();
    const oxa::guid_t webGuid = AddWeb(u"w", u"https://w.org");
    const oxa::guid_t appGuid = AddApp(u"a");
    vlt::bl::entity::validation::WebAccountValidationResult webResult;
    vlt::bl::entity::validation::AppAccountValidationResult appResult;
    vlt::bl::entity::validation::LoginValidationResult loginResult;
    EXPECT_EQ(web->ValidateWebAccount(appGuid, webResult), kBadArgument);
    EXPECT_EQ(web->ValidateWebLogin(NoSuchGuid(1), NoSuchGuid(2), loginResult), kBadArgument);
    EXPECT_EQ(app->ValidateAppAccount(webGuid, appResult), kBadArgument);
    EXPECT_EQ(app->ValidateAppLogin(NoSuchGuid(1), NoSuchGuid(2), loginResult), kBadArgument);
}

// With the vault's accounts validator: each finding lands in its field, the other fields stay
// valid, and every field carries the validator's policy.
TEST_F(AccountContexts, ValidationFindingsAndPolicies) {
    namespace validation = vlt::bl::entity::validation;
    using V = validation::entity_validation_result;
    Begin();
    WebAccountEntity account = Web(u"w", u"https://w.org");
    account.comment = std::u16string(3000, u'c').c_str();
    ASSERT_EQ(web->AddWebAccount(account), 0);
    LoginEntity login = Login(u"user", u"secret");
    login.comment = std::u16string(300, u'c').c_str();
    ASSERT_EQ(web->AddLogin(account.guid, login), 0);

    validation::WebAccountValidationResult result;
    ASSERT_EQ(web->ValidateWebAccount(account.guid, result), 0);
    EXPECT_EQ(result.comment.validationResult, static_cast<V::Type>(V::TooLong));
    EXPECT_EQ(result.comment.policy.maxLength, 2048u);
    for (const auto* field : {&result.name, &result.icon, &result.url}) {
        EXPECT_EQ(field->validationResult, static_cast<V::Type>(V::Valid));
        EXPECT_NE(field->policy.maxLength, 0u);
    }
    EXPECT_EQ(result.url.policy.fieldFormat, static_cast<validation::field_format::Type>(validation::field_format::Url));

    validation::LoginValidationResult loginResult;
    ASSERT_EQ(web->ValidateWebLogin(account.guid, login.guid, loginResult), 0);
    EXPECT_EQ(loginResult.comment.validationResult, static_cast<V::Type>(V::TooLong));
    EXPECT_EQ(loginResult.userName.validationResult, static_cast<V::Type>(V::Valid));
    EXPECT_EQ(loginResult.password.validationResult, static_cast<V::Type>(V::Valid));

    AppAccountEntity tool = App(u"Tool", u"/usr/bin/tool");
    tool.hardwareId = u"hw";
    tool.deviceName = u"desk";
    tool.windowId = std::u16string(300, u'w').c_str();
    ASSERT_EQ(app->AddAppAccount(tool), 0);
    validation::AppAccountValidationResult appResult;
    ASSERT_EQ(app->ValidateAppAccount(tool.guid, appResult), 0);
    EXPECT_EQ(appResult.windowId.validationResult, static_cast<V::Type>(V::TooLong));
    for (const auto* field : {&appResult.name, &appResult.comment, &appResult.icon, &appResult.path,
                              &appResult.hardwareId, &appResult.deviceName}) {
        EXPECT_EQ(field->validationResult, static_cast<V::Type>(V::Valid));
        EXPECT_NE(field->policy.maxLength, 0u);
    }
}

}  // namespace
