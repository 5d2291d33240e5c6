// The translation between account entity values and the records of the accounts database,
// over a vault: texts UTF-16 <-> UTF-8, root groups <-> null, the default login through its
// link, icons, enumerations, expiration dates, silent updates and dependents.
#include "bl/account_base_operations_impl.h"

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bl/date_time_conversion.h"
#include "bl/guid_conversion.h"
#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/null_pointer_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "dao/iaccount_login.h"
#include "vault_fixture.h"

namespace {

using namespace vlt::bl::helpers;
using vlt::bl::entity::AppAccountEntity;
using vlt::bl::entity::AppAccountGroupEntity;
using vlt::bl::entity::LoginEntity;
using vlt::bl::entity::WebAccountEntity;
using vlt::bl::entity::WebAccountGroupEntity;
using vlt::dao::Guid;

// The text of the contract violation E that call throws; "" when it throws none.
template <class E>
std::string Violation(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

// "Violated argument '<expression>'" of a contract text.
std::string Argument(const std::string& expression) { return "Violated argument '" + expression + "' at "; }

class AccountOperations : public bl_test::VaultFixture {
public:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    // An account stored through the operations, as a context adds one.
    template <class Ops>
    typename Ops::RecordPtr Add(const typename Ops::EntityType& entity) {
        auto record = Ops::CreateEntityDaoRecord(accounts, entity);
        Ops::UpdateEntityDaoRecord(accounts, entity, record);
        return Ops::GetEntityDaoRecord(accounts, record->GetGuid());
    }
    Guid Link(const Guid& account, const Guid& login) {
        return accounts->CreateAccountLogin(account, login, Guid{})->GetGuid();
    }
};

// "Zoë 中文 😀" and its UTF-8 bytes: a two-byte, three-byte and four-byte character.
const oxa::string16_t kText16 = u"Zo\u00eb \u4e2d\u6587 \U0001F600";
const std::string kText8 = "Zo\xc3\xab \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80";

TEST_F(AccountOperations, WebAccountFieldsBothWays) {
    const Guid group = accounts->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), "g", Guid{})->GetGuid();
    WebAccountEntity entity;
    entity.name = kText16;
    entity.comment = oxa::string16_t(u"comment ") + kText16;
    entity.icon = {0x00, 0x01, 0xfe, 0xff, 0x3d};
    entity.isAutoactivation = true;
    entity.isFavorite = false;
    entity.isActive = true;
    entity.parentGroupGuid = ToEntityGuid(group);
    entity.url = oxa::string16_t(u"https://example.org/") + kText16;
    entity.urlApplyType = vlt::bl::entity::UrlApplyType::DomainLevel3;
    const auto record = Add<WebAccountEntityOperations>(entity);

    EXPECT_EQ(record->GetName(), kText8);
    EXPECT_EQ(record->GetComment(), "comment " + kText8);
    EXPECT_EQ(record->GetUrl(), "https://example.org/" + kText8);
    EXPECT_EQ(record->GetIcon(), (std::vector<unsigned char>{0x00, 0x01, 0xfe, 0xff, 0x3d}));
    EXPECT_EQ(record->GetUrlApplyType(), vlt::dao::UrlApplyType::DomainLevel3);
    EXPECT_EQ(record->GetParentGroup(), group);
    EXPECT_TRUE(record->IsAutoActivation());
    EXPECT_FALSE(record->IsFavorite());
    EXPECT_TRUE(record->IsActive());

    const WebAccountEntity read = WebAccountEntityOperations::FillEntity(accounts, record);
    EXPECT_EQ(read.guid, ToEntityGuid(record->GetGuid()));
    EXPECT_EQ(read.name, entity.name);
    EXPECT_EQ(read.comment, entity.comment);
    EXPECT_EQ(read.url, entity.url);
    EXPECT_EQ(std::vector<std::uint8_t>(read.icon.begin(), read.icon.end()),
              std::vector<std::uint8_t>(entity.icon.begin(), entity.icon.end()));
    EXPECT_EQ(read.urlApplyType.value(), 6u);
    EXPECT_EQ(read.parentGroupGuid, entity.parentGroupGuid);
    EXPECT_TRUE(read.isAutoactivation);
    EXPECT_FALSE(read.isFavorite);
    EXPECT_TRUE(read.isActive);
    EXPECT_EQ(read.defaultLogin, oxa::guid_t{});
}

TEST_F(AccountOperations, AppAccountFieldsBothWays) {
    AppAccountEntity entity;
    entity.name = kText16;
    entity.path = oxa::string16_t(u"/opt/") + kText16;
    entity.pathApplyType = vlt::bl::entity::PathApplyType::Folder;
    entity.windowId = u"window";
    entity.hardwareId = oxa::string16_t(u"hardware ") + kText16;
    entity.deviceName = u"device";
    entity.osType = vlt::bl::entity::OSType::Type::from_value(3);
    entity.icon = {7};
    const auto record = Add<AppAccountEntityOperations>(entity);
    EXPECT_EQ(record->GetPath(), "/opt/" + kText8);
    EXPECT_EQ(record->GetHardwareId(), "hardware " + kText8);
    EXPECT_EQ(record->GetApplyType(), vlt::dao::PathApplyType::Folder);
    EXPECT_EQ(record->GetOsType(), 3);

    const AppAccountEntity read = AppAccountEntityOperations::FillEntity(accounts, record);
    EXPECT_EQ(read.name, entity.name);
    EXPECT_EQ(read.path, entity.path);
    EXPECT_EQ(read.windowId, entity.windowId);
    EXPECT_EQ(read.hardwareId, entity.hardwareId);
    EXPECT_EQ(read.deviceName, entity.deviceName);
    EXPECT_EQ(read.pathApplyType.value(), 1u);
    EXPECT_EQ(read.osType.value(), 3u);
    EXPECT_EQ(read.icon.size(), 1u);
}

// OS types outside 1 to 5 become 0 both ways.
TEST_F(AccountOperations, OsTypesOutsideTheirRangeBecomeZero) {
    const auto record = Add<AppAccountEntityOperations>(AppAccountEntity());
    for (const int stored : {0, 1, 5, 6, -1, 0x7fffffff}) {
        record->SetOsType(stored);
        const unsigned expected = stored >= 1 && stored <= 5 ? static_cast<unsigned>(stored) : 0u;
        EXPECT_EQ(AppAccountEntityOperations::FillEntity(accounts, record).osType.value(), expected) << stored;
    }
    for (const unsigned written : {0u, 2u, 5u, 6u, 9u, 0xffffffffu}) {
        AppAccountEntity entity = AppAccountEntityOperations::FillEntity(accounts, record);
        entity.osType = vlt::bl::entity::OSType::Type::from_value(written);
        AppAccountEntityOperations::UpdateEntityDaoRecord(accounts, entity, record);
        EXPECT_EQ(record->GetOsType(), written >= 1 && written <= 5 ? static_cast<int>(written) : 0) << written;
    }
}

// Apply types outside their ranges are invariant violations in either direction.
TEST_F(AccountOperations, ApplyTypesOutsideTheirRangesAreRefused) {
    const auto web = Add<WebAccountEntityOperations>(WebAccountEntity());
    web->SetUrlApplyType(static_cast<vlt::dao::UrlApplyType::Type>(8));
    const std::string read = Violation<code_contracts::InvariantViolationException>(
        [&] { WebAccountEntityOperations::FillEntity(accounts, web); });
    EXPECT_NE(read.find(Argument("\"Invalid value of dao::UrlApplyType enumeration\"")), std::string::npos) << read;
    EXPECT_NE(read.find("DaoUrlApplyTypeToBLUrlApplyType"), std::string::npos) << read;

    WebAccountEntity webEntity;
    webEntity.urlApplyType = vlt::bl::entity::UrlApplyType::Type::from_value(8);
    EXPECT_THROW(WebAccountEntityOperations::UpdateEntityDaoRecord(accounts, webEntity, web),
                 code_contracts::InvariantViolationException);
    webEntity.urlApplyType = vlt::bl::entity::UrlApplyType::DomainLevel2;
    EXPECT_NO_THROW(WebAccountEntityOperations::UpdateEntityDaoRecord(accounts, webEntity, web));

    const auto app = Add<AppAccountEntityOperations>(AppAccountEntity());
    app->SetApplyType(static_cast<vlt::dao::PathApplyType::Type>(2));
    EXPECT_NE(Violation<code_contracts::InvariantViolationException>(
                  [&] { AppAccountEntityOperations::FillEntity(accounts, app); })
                  .find(Argument("\"Invalid value of dao::PathApplyType enumeration\"")),
              std::string::npos);
    AppAccountEntity appEntity;
    appEntity.pathApplyType = vlt::bl::entity::PathApplyType::Type::from_value(2);
    EXPECT_THROW(AppAccountEntityOperations::UpdateEntityDaoRecord(accounts, appEntity, app),
                 code_contracts::InvariantViolationException);
}

// A null parent group, and the root group's own GUID, are stored as the family's root group
// and read back as null; any other GUID is kept, also one that names no group.
TEST_F(AccountOperations, RootGroupsAreNullOnTheEntitySide) {
    const Guid webRoot = vlt::dao::RootWebAccountGroupGuid();
    const Guid appRoot = vlt::dao::RootAppAccountGroupGuid();
    const oxa::guid_t noGroup = ToEntityGuid(vlt::dao::Guid{{0x12, 0x34, 0x56, 0x78, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    struct Case {
        oxa::guid_t written;
        Guid webStored;
        Guid appStored;
    };
    const Case cases[] = {
        {oxa::guid_t{}, webRoot, appRoot},
        {ToEntityGuid(webRoot), webRoot, webRoot},
        {ToEntityGuid(appRoot), appRoot, appRoot},
        {noGroup, ToDaoGuid(noGroup), ToDaoGuid(noGroup)},
    };
    for (const Case& c : cases) {
        WebAccountEntity web;
        web.parentGroupGuid = c.written;
        const auto webRecord = WebAccountEntityOperations::CreateEntityDaoRecord(accounts, web);
        EXPECT_EQ(webRecord->GetParentGroup(), c.webStored);
        WebAccountEntityOperations::UpdateEntityDaoRecord(accounts, web, webRecord);
        EXPECT_EQ(webRecord->GetParentGroup(), c.webStored);
        AppAccountEntity app;
        app.parentGroupGuid = c.written;
        const auto appRecord = Add<AppAccountEntityOperations>(app);
        EXPECT_EQ(appRecord->GetParentGroup(), c.appStored);

        // Only the family's own root reads as null.
        const oxa::guid_t webRead = WebAccountEntityOperations::FillEntity(accounts, webRecord).parentGroupGuid;
        const oxa::guid_t appRead = AppAccountEntityOperations::FillEntity(accounts, appRecord).parentGroupGuid;
        EXPECT_EQ(webRead, c.webStored == webRoot ? oxa::guid_t{} : ToEntityGuid(c.webStored));
        EXPECT_EQ(appRead, c.appStored == appRoot ? oxa::guid_t{} : ToEntityGuid(c.appStored));
    }
}

// The entity names the default login, the record the link between account and login.
TEST_F(AccountOperations, DefaultLoginGoesThroughItsLink) {
    const Guid linked = accounts->CreateLogin("linked", Guid{})->GetGuid();
    const Guid unlinked = accounts->CreateLogin("unlinked", Guid{})->GetGuid();
    WebAccountEntity entity;
    entity.defaultLogin = ToEntityGuid(linked);
    // A new account has no links yet: the default login given at first is dropped.
    const auto record = Add<WebAccountEntityOperations>(entity);
    EXPECT_TRUE(record->GetDefaultLogin().is_nil());

    // Links of another account to the same login do not count; the account's own does.
    const Guid other = accounts->CreateWebAccount("other", vlt::dao::RootWebAccountGroupGuid(), Guid{})->GetGuid();
    Link(other, linked);
    const Guid link = Link(record->GetGuid(), linked);
    WebAccountEntityOperations::UpdateEntityDaoRecord(accounts, entity, record);
    EXPECT_EQ(record->GetDefaultLogin(), link);
    EXPECT_EQ(WebAccountEntityOperations::FillEntity(accounts, record).defaultLogin, ToEntityGuid(linked));

    entity.defaultLogin = ToEntityGuid(unlinked);
    WebAccountEntityOperations::UpdateEntityDaoRecord(accounts, entity, record);
    EXPECT_TRUE(record->GetDefaultLogin().is_nil());
    EXPECT_EQ(WebAccountEntityOperations::FillEntity(accounts, record).defaultLogin, oxa::guid_t{});
    EXPECT_TRUE(accounts->GetLogin(unlinked)->GetAccountLinkGuids(false).empty());

    entity.defaultLogin = oxa::guid_t{};
    WebAccountEntityOperations::UpdateEntityDaoRecord(accounts, entity, record);
    EXPECT_TRUE(record->GetDefaultLogin().is_nil());

    // A login that does not exist.
    entity.defaultLogin = ToEntityGuid(other);
    const std::string missing = Violation<code_contracts::NullPointerException<code_contracts::InvariantViolationException>>(
        [&] { WebAccountEntityOperations::UpdateEntityDaoRecord(accounts, entity, record); });
    EXPECT_NE(missing.find(Argument("login")), std::string::npos) << missing;
}

TEST_F(AccountOperations, BrokenDefaultLinksAreInvariantViolations) {
    const auto record = Add<WebAccountEntityOperations>(WebAccountEntity());
    // A link with no login.
    record->SetDefaultLogin(Link(record->GetGuid(), Guid{}));
    const std::string noLogin = Violation<code_contracts::InvariantViolationException>(
        [&] { WebAccountEntityOperations::FillEntity(accounts, record); });
    EXPECT_NE(noLogin.find(Argument("defaultLoginGuid.is_nil()")), std::string::npos) << noLogin;
    // A link that does not exist.
    record->SetDefaultLogin(accounts->CreateLogin("not a link", Guid{})->GetGuid());
    const std::string noLink = Violation<code_contracts::NullPointerException<code_contracts::InvariantViolationException>>(
        [&] { WebAccountEntityOperations::FillEntity(accounts, record); });
    EXPECT_NE(noLink.find(Argument("accountLogin")), std::string::npos) << noLink;
}

TEST_F(AccountOperations, LoginFieldsBothWays) {
    LoginEntity entity;
    entity.login = kText16;
    entity.password = oxa::string16_t(u"p\u00e4ss ") + kText16;
    entity.comment = u"comment";
    // 2012-05-17 10:20:30.5 UTC
    const oxa::datetime_t expiration = PtimeToDateTime(
        vlt::dao::PosixTime(boost::gregorian::date(2012, 5, 17), boost::posix_time::time_duration(10, 20, 30)));
    entity.exprationDate = expiration + oxa::datetime::kTicksPerSecond / 2;
    const auto record = Add<LoginEntityOperations>(entity);
    EXPECT_EQ(record->GetUserName(), kText8);
    EXPECT_EQ(record->GetPassword(), "p\xc3\xa4ss " + kText8);
    ASSERT_TRUE(record->GetExpirationDate());

    const LoginEntity read = LoginEntityOperations::FillEntity(accounts, record);
    EXPECT_EQ(read.guid, ToEntityGuid(record->GetGuid()));
    EXPECT_EQ(read.login, entity.login);
    EXPECT_EQ(read.password, entity.password);
    EXPECT_EQ(read.comment, entity.comment);
    EXPECT_EQ(read.exprationDate, expiration);  // the half second is gone

    entity.exprationDate = 0;
    LoginEntityOperations::UpdateEntityDaoRecord(accounts, entity, record);
    EXPECT_FALSE(record->GetExpirationDate());
    EXPECT_EQ(LoginEntityOperations::FillEntity(accounts, record).exprationDate, 0);
}

// A texts that the locale cannot encode fails the write with std::bad_cast and stores
// nothing.
TEST_F(AccountOperations, TextsThatDoNotConvertAreRefused) {
    std::setlocale(LC_CTYPE, "C");
    WebAccountEntity entity;
    entity.name = kText16;
    EXPECT_THROW(WebAccountEntityOperations::CreateEntityDaoRecord(accounts, entity), std::bad_cast);
    EXPECT_TRUE(accounts->GetWebAccountGuids(true).empty());
}

TEST_F(AccountOperations, CreationIgnoresTheEntitysGuid) {
    WebAccountEntity entity;
    entity.guid.data[3] = 1;
    const auto record = WebAccountEntityOperations::CreateEntityDaoRecord(accounts, entity);
    ASSERT_TRUE(record);
    EXPECT_NE(ToEntityGuid(record->GetGuid()), entity.guid);
    EXPECT_EQ(record->GetGuid().version(), boost::uuids::uuid::version_random_number_based);
}

// The ordinary update stamps the record and clears its synchronized mark even when nothing
// changes; the silent one keeps both.
TEST_F(AccountOperations, SilentUpdateKeepsTheSynchronizationState) {
    WebAccountEntity entity;
    entity.name = u"site";
    const auto record = Add<WebAccountEntityOperations>(entity);
    bl_test::MarkSynchronizedLongAgo(record);
    entity = WebAccountEntityOperations::FillEntity(accounts, record);
    entity.url = u"https://example.org";

    WebAccountEntityOperations::SilentUpdateEntityDaoRecord(accounts, entity, record);
    auto stored = accounts->GetWebAccount(record->GetGuid());
    EXPECT_EQ(stored->GetUrl(), "https://example.org");
    EXPECT_TRUE(stored->IsSynchronized());
    EXPECT_EQ(stored->GetModifiedTime(), bl_test::LongAgo());

    WebAccountEntityOperations::UpdateEntityDaoRecord(accounts, entity, stored);
    stored = accounts->GetWebAccount(record->GetGuid());
    EXPECT_FALSE(stored->IsSynchronized());
    EXPECT_GT(stored->GetModifiedTime(), bl_test::LongAgo());
}

TEST_F(AccountOperations, DependentsOfGroupsAndAccounts) {
    const Guid group = accounts->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), "g", Guid{})->GetGuid();
    const Guid appGroup =
        accounts->CreateAppAccountGroup(vlt::dao::RootAppAccountGroupGuid(), "a", Guid{})->GetGuid();
    const Guid inGroup = accounts->CreateWebAccount("in group", group, Guid{})->GetGuid();
    const auto deleted = accounts->CreateWebAccount("deleted", group, Guid{});
    deleted->SetDeleted(true);
    deleted->Flush();
    const Guid atRoot = accounts->CreateWebAccount("at root", vlt::dao::RootWebAccountGroupGuid(), Guid{})->GetGuid();
    const Guid appAtRoot =
        accounts->CreateAppAccount("app", vlt::dao::RootAppAccountGroupGuid(), Guid{})->GetGuid();

    const std::vector<Guid> before = {Guid{{9}}};
    std::vector<Guid> guids;
    ASSERT_TRUE(WebAccountEntityOperations::TryGetDependentEntityGuids(accounts, group, guids));
    EXPECT_EQ(guids, std::vector<Guid>{inGroup});
    ASSERT_TRUE(WebAccountEntityOperations::TryGetDependentEntityGuids(accounts, Guid{}, guids));
    EXPECT_EQ(guids, std::vector<Guid>{atRoot});
    ASSERT_TRUE(AppAccountEntityOperations::TryGetDependentEntityGuids(accounts, Guid{}, guids));
    EXPECT_EQ(guids, std::vector<Guid>{appAtRoot});
    // No such group, and a group of the other family: false, the list untouched.
    for (const Guid& parent : {inGroup, appGroup}) {
        guids = before;
        EXPECT_FALSE(WebAccountEntityOperations::TryGetDependentEntityGuids(accounts, parent, guids));
        EXPECT_EQ(guids, before);
    }
    guids = before;
    EXPECT_FALSE(AppAccountEntityOperations::TryGetDependentEntityGuids(accounts, group, guids));
    EXPECT_EQ(guids, before);

    // The logins of the account's links that are not marked deleted, also deleted logins.
    const auto kept = accounts->CreateLogin("kept", Guid{});
    const auto deletedLogin = accounts->CreateLogin("deleted login", Guid{});
    const auto unlinked = accounts->CreateLogin("unlinked", Guid{});
    const Guid keptLink = Link(inGroup, kept->GetGuid());
    const Guid deletedLoginLink = Link(inGroup, deletedLogin->GetGuid());
    const auto removedLink = accounts->GetAccountLogin(Link(inGroup, unlinked->GetGuid()));
    removedLink->SetDeleted(true);
    removedLink->Flush();
    deletedLogin->SetDeleted(true);
    deletedLogin->Flush();
    // The record layer marks the links of a deleted login deleted as well; this one is
    // brought back, so that a live link leads to a deleted login.
    const auto revived = accounts->GetAccountLogin(deletedLoginLink);
    revived->SetDeleted(false);
    revived->Flush();
    ASSERT_TRUE(LoginEntityOperations::TryGetDependentEntityGuids(accounts, inGroup, guids));
    std::vector<Guid> expected = keptLink < deletedLoginLink
                                     ? std::vector<Guid>{kept->GetGuid(), deletedLogin->GetGuid()}
                                     : std::vector<Guid>{deletedLogin->GetGuid(), kept->GetGuid()};
    EXPECT_EQ(guids, expected);
    ASSERT_TRUE(LoginEntityOperations::TryGetDependentEntityGuids(accounts, appAtRoot, guids));
    EXPECT_TRUE(guids.empty());
    guids = before;
    EXPECT_FALSE(LoginEntityOperations::TryGetDependentEntityGuids(accounts, group, guids));
    EXPECT_FALSE(LoginEntityOperations::TryGetDependentEntityGuids(accounts, Guid{}, guids));
    EXPECT_EQ(guids, before);
}

TEST_F(AccountOperations, ActiveAccountsOfBothKinds) {
    const auto add = [&](bool web, bool active, bool deleted) {
        boost::shared_ptr<vlt::dao::IAccount> account;
        if (web)
            account = accounts->CreateWebAccount("w", vlt::dao::RootWebAccountGroupGuid(), Guid{});
        else
            account = accounts->CreateAppAccount("a", vlt::dao::RootAppAccountGroupGuid(), Guid{});
        account->SetActive(active);
        account->SetDeleted(deleted);
        account->Flush();
    };
    add(true, true, false);
    add(true, true, true);
    add(true, false, false);
    add(false, true, false);
    add(false, true, false);
    add(false, false, true);
    EXPECT_EQ(WebAccountEntityOperations::GetActiveEntitiesNumber(accounts), 3u);
    EXPECT_EQ(AppAccountEntityOperations::GetActiveEntitiesNumber(accounts), 3u);
    EXPECT_EQ(AccountEntityCommonOperations::GetActiveEntitiesNumber(accounts), 3u);
}

// Groups: only the name crosses; new groups lie under the root; a lookup finds groups of its
// own family only; listings leave out the root.
TEST_F(AccountOperations, GroupsOfBothFamilies) {
    WebAccountGroupEntity web;
    web.name = kText16;
    web.guid.data[0] = 5;
    const auto webRecord = Add<WebAccountGroupEntityOperations>(web);
    EXPECT_EQ(webRecord->GetName(), kText8);
    EXPECT_EQ(webRecord->GetParentGroup(), vlt::dao::RootWebAccountGroupGuid());
    const WebAccountGroupEntity webRead = WebAccountGroupEntityOperations::FillEntity(accounts, webRecord);
    EXPECT_EQ(webRead.name, web.name);
    EXPECT_EQ(webRead.guid, ToEntityGuid(webRecord->GetGuid()));

    AppAccountGroupEntity app;
    app.name = u"app group";
    const auto appRecord = Add<AppAccountGroupEntityOperations>(app);
    EXPECT_EQ(appRecord->GetParentGroup(), vlt::dao::RootAppAccountGroupGuid());

    EXPECT_EQ(WebAccountGroupEntityOperations::GetAllEntityGuids(accounts), std::vector<Guid>{webRecord->GetGuid()});
    EXPECT_EQ(AppAccountGroupEntityOperations::GetAllEntityGuids(accounts), std::vector<Guid>{appRecord->GetGuid()});
    EXPECT_FALSE(WebAccountGroupEntityOperations::GetEntityDaoRecord(accounts, appRecord->GetGuid()));
    EXPECT_FALSE(AppAccountGroupEntityOperations::GetEntityDaoRecord(accounts, webRecord->GetGuid()));
    EXPECT_TRUE(WebAccountGroupEntityOperations::GetEntityDaoRecord(accounts, vlt::dao::RootWebAccountGroupGuid()));

    // Removal moves the group's accounts to the root group first.
    const Guid account = accounts->CreateWebAccount("a", webRecord->GetGuid(), Guid{})->GetGuid();
    WebAccountGroupEntityOperations::Remove(accounts, webRecord);
    EXPECT_EQ(accounts->GetWebAccount(account)->GetParentGroup(), vlt::dao::RootWebAccountGroupGuid());
    EXPECT_FALSE(accounts->GetWebAccount(account)->IsDeleted());
    EXPECT_TRUE(WebAccountGroupEntityOperations::GetAllEntityGuids(accounts).empty());
}

TEST_F(AccountOperations, RemovalMarksTheRecordDeleted) {
    const auto web = Add<WebAccountEntityOperations>(WebAccountEntity());
    const auto login = Add<LoginEntityOperations>(LoginEntity());
    WebAccountEntityOperations::Remove(accounts, web);
    LoginEntityOperations::Remove(accounts, login);
    EXPECT_TRUE(accounts->GetWebAccount(web->GetGuid())->IsDeleted());
    EXPECT_TRUE(accounts->GetLogin(login->GetGuid())->IsDeleted());
    EXPECT_TRUE(WebAccountEntityOperations::GetAllEntityGuids(accounts).empty());
}

// Missing databases and records are require violations that name the argument.
TEST_F(AccountOperations, NullArgumentsAreRequireViolations) {
    using Violation = code_contracts::NullPointerException<code_contracts::RequireViolationException>;
    const AccountsDatabasePtr none;
    const auto record = Add<WebAccountEntityOperations>(WebAccountEntity());
    struct Case {
        std::function<void()> call;
        const char* argument;
    };
    const Case cases[] = {
        {[&] { WebAccountEntityOperations::GetAllEntityGuids(none); }, "database"},
        {[&] { WebAccountEntityOperations::FillEntity(accounts, {}); }, "accountRecord"},
        {[&] { AppAccountEntityOperations::Remove(none, {}); }, "database"},
        {[&] { LoginEntityOperations::UpdateEntityDaoRecord(accounts, LoginEntity(), {}); }, "loginRecord"},
        {[&] { WebAccountGroupEntityOperations::FillEntity(accounts, {}); }, "accountGroupRecord"},
        {[&] { AppAccountGroupEntityOperations::GetEntityDaoRecord(none, Guid{}); }, "database"},
        {[&] { AccountEntityCommonOperations::GetActiveEntitiesNumber(none); }, "accountDatabase"},
        {[&] { AccountEntityCommonOperations::GetDefaultLoginGuid(accounts, {}); }, "accountRecord"},
        {[&] { AccountEntityCommonOperations::GetAccountLoginLink(none, record->GetGuid(), Guid{}); },
         "accountDatabase"},
    };
    for (const Case& c : cases) {
        const std::string text = ::Violation<Violation>(c.call);
        EXPECT_NE(text.find(Argument(c.argument)), std::string::npos) << c.argument << ": " << text;
    }
    const std::string nilAccount = ::Violation<code_contracts::RequireViolationException>(
        [&] { AccountEntityCommonOperations::GetAccountLoginLink(accounts, Guid{}, Guid{}); });
    EXPECT_NE(nilAccount.find(Argument("accountGuid.is_nil()")), std::string::npos) << nilAccount;
}

}  // namespace
