// The web and application account group contexts, twins tested as one: as clients reach
// them through the database context over a vault file (transactions, GUID rules, removal
// with the accounts moving to the root group), and their validation over a validator double.
#include "bl/account_group_context_impl.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl/create_context.h"
#include "bl/guid_conversion.h"
#include "bl/idatabase_context.h"
#include "bl/validation_key_paths.h"
#include "dao/iaccount_group.h"
#include "dao/iaccounts_database.h"
#include "dao/iapp_account.h"
#include "dao/iweb_account.h"
#include "dao/vault_schema.h"
#include "database_context_fixture.h"
#include "oxa/rtl/text_conversion.h"
#include "support/counted.h"
#include "support/service_locator.h"
#include "validator/iaccounts_validator.h"
#include "vault_fixture.h"

namespace {

using vlt::dao::Guid;
namespace validation = vlt::bl::entity::validation;

constexpr auto kInvalidArgument = static_cast<oxa::result_t>(0x80000046u);
constexpr auto kFail = static_cast<oxa::result_t>(0x8000004bu);
constexpr auto kNotFound = static_cast<oxa::result_t>(0x8000004cu);
constexpr auto kNoDatabase = static_cast<oxa::result_t>(0x8000006au);

oxa::guid_t ToOxa(const Guid& guid) {
    oxa::guid_t result;
    std::copy(guid.begin(), guid.end(), result.data);
    return result;
}
Guid ToDao(const oxa::guid_t& guid) {
    Guid result;
    std::copy(std::begin(guid.data), std::end(guid.data), result.begin());
    return result;
}
oxa::string16_t Text(const std::string& text) { return oxa::text::Cast<oxa::string16_t>(text); }
std::string Narrow(const oxa::string16_t& text) { return oxa::text::Cast<std::string>(text); }

// The two kinds of account groups: their context, entity, records and root group.
struct WebGroups {
    using Context = vlt::bl::IWebAccountGroupContext;
    using Impl = vlt::bl::WebAccountGroupContextImpl;
    using OtherContext = vlt::bl::IAppAccountGroupContext;
    using Entity = vlt::bl::entity::WebAccountGroupEntity;
    static constexpr auto kGetter = &vlt::bl::IDatabaseContext::GetWebAccountGroupContext;
    static const Guid& Root() { return vlt::dao::RootWebAccountGroupGuid(); }
    static const Guid& OtherRoot() { return vlt::dao::RootAppAccountGroupGuid(); }

    static oxa::result_t GetAll(Context& c, oxa::types::vector_t<Entity>& groups) {
        return c.GetAllWebAccountGroups(groups);
    }
    static oxa::result_t GetOne(Context& c, const oxa::guid_t& guid, Entity& group) {
        return c.GetWebAccountGroup(guid, group);
    }
    static oxa::result_t Add(Context& c, Entity& group) { return c.AddWebAccountGroup(group); }
    static oxa::result_t Update(Context& c, const Entity& group) { return c.UpdateWebAccountGroup(group); }
    static oxa::result_t Remove(Context& c, const oxa::guid_t& guid) { return c.RemoveWebAccountGroup(guid); }
    static oxa::result_t Validate(Context& c, const oxa::guid_t& guid, validation::GroupValidationResult& result) {
        return c.ValidateWebAccountGroup(guid, result);
    }

    static Guid CreateGroup(vlt::dao::IAccountsDatabase& accounts, const std::string& name) {
        return accounts.CreateWebAccountGroup(Root(), name, Guid{})->GetGuid();
    }
    static Guid CreateOtherGroup(vlt::dao::IAccountsDatabase& accounts) {
        return accounts.CreateAppAccountGroup(OtherRoot(), "other kind", Guid{})->GetGuid();
    }
    static boost::shared_ptr<vlt::dao::IAccount> CreateAccount(vlt::dao::IAccountsDatabase& accounts,
                                                                const Guid& group) {
        return accounts.CreateWebAccount("account", group, Guid{});
    }
    static boost::shared_ptr<vlt::dao::IAccount> GetAccount(vlt::dao::IAccountsDatabase& accounts, const Guid& guid) {
        return accounts.GetWebAccount(guid);
    }
    static boost::shared_ptr<vlt::dao::IAccountGroup> GetGroup(vlt::dao::IAccountsDatabase& accounts,
                                                               const Guid& guid) {
        return accounts.GetWebAccountGroup(guid);
    }
};

struct AppGroups {
    using Context = vlt::bl::IAppAccountGroupContext;
    using Impl = vlt::bl::AppAccountGroupContextImpl;
    using OtherContext = vlt::bl::IWebAccountGroupContext;
    using Entity = vlt::bl::entity::AppAccountGroupEntity;
    static constexpr auto kGetter = &vlt::bl::IDatabaseContext::GetAppAccountGroupContext;
    static const Guid& Root() { return vlt::dao::RootAppAccountGroupGuid(); }
    static const Guid& OtherRoot() { return vlt::dao::RootWebAccountGroupGuid(); }

    static oxa::result_t GetAll(Context& c, oxa::types::vector_t<Entity>& groups) {
        return c.GetAllAppAccountGroups(groups);
    }
    static oxa::result_t GetOne(Context& c, const oxa::guid_t& guid, Entity& group) {
        return c.GetAppAccountGroup(guid, group);
    }
    static oxa::result_t Add(Context& c, Entity& group) { return c.AddAppAccountGroup(group); }
    static oxa::result_t Update(Context& c, const Entity& group) { return c.UpdateAppAccountGroup(group); }
    static oxa::result_t Remove(Context& c, const oxa::guid_t& guid) { return c.RemoveAppAccountGroup(guid); }
    static oxa::result_t Validate(Context& c, const oxa::guid_t& guid, validation::GroupValidationResult& result) {
        return c.ValidateAppAccountGroup(guid, result);
    }

    static Guid CreateGroup(vlt::dao::IAccountsDatabase& accounts, const std::string& name) {
        return accounts.CreateAppAccountGroup(Root(), name, Guid{})->GetGuid();
    }
    static Guid CreateOtherGroup(vlt::dao::IAccountsDatabase& accounts) {
        return accounts.CreateWebAccountGroup(OtherRoot(), "other kind", Guid{})->GetGuid();
    }
    static boost::shared_ptr<vlt::dao::IAccount> CreateAccount(vlt::dao::IAccountsDatabase& accounts,
                                                                const Guid& group) {
        return accounts.CreateAppAccount("account", group, Guid{});
    }
    static boost::shared_ptr<vlt::dao::IAccount> GetAccount(vlt::dao::IAccountsDatabase& accounts, const Guid& guid) {
        return accounts.GetAppAccount(guid);
    }
    static boost::shared_ptr<vlt::dao::IAccountGroup> GetGroup(vlt::dao::IAccountsDatabase& accounts,
                                                               const Guid& guid) {
        return accounts.GetAppAccountGroup(guid);
    }
};

template <class Kind>
class AccountGroupContext : public bl_test::DatabaseContextFixture {
protected:
    using Entity = typename Kind::Entity;
    using Entities = oxa::types::vector_t<Entity>;

    void SetUp() override {
        DatabaseContextFixture::SetUp();
        m_groups = Get(Kind::kGetter);
        ASSERT_TRUE(m_groups);
    }

    typename Kind::Context& Groups() { return *m_groups; }

    Entity Named(const std::string& name, const oxa::guid_t& guid = oxa::guid_t{}) {
        Entity entity;
        entity.guid = guid;
        entity.name = Text(name);
        return entity;
    }
    // A group added through the context in a transaction of its own.
    oxa::guid_t AddCommitted(const std::string& name) {
        Entity entity = Named(name);
        Begin();
        EXPECT_EQ(Kind::Add(Groups(), entity), 0);
        Commit();
        return entity.guid;
    }
    std::vector<std::string> Names() {
        Entities groups;
        EXPECT_EQ(Kind::GetAll(Groups(), groups), 0);
        std::vector<std::string> names;
        for (const Entity& group : groups) names.push_back(Narrow(group.name));
        return names;
    }
    void OnAccounts(const std::function<void(vlt::dao::IAccountsDatabase&)>& action) {
        OnVault([&](const bl_test::DaoPtr& dao) { action(*dao->GetAccountsDatabase()); });
    }

    oxa::objptr_t<typename Kind::Context> m_groups;
};

using Kinds = ::testing::Types<WebGroups, AppGroups>;
TYPED_TEST_SUITE(AccountGroupContext, Kinds);

// Add writes the new GUID back; reads see the transaction's groups until it is rolled back,
// and the vault's groups outside a transaction.
TYPED_TEST(AccountGroupContext, AddGetAndTheTransaction) {
    using Kind = TypeParam;
    auto entity = this->Named("Mail");
    this->Begin();
    ASSERT_EQ(Kind::Add(this->Groups(), entity), 0);
    EXPECT_FALSE(vlt::bl::helpers::IsNullGuid(entity.guid));
    typename TestFixture::Entity read;
    ASSERT_EQ(Kind::GetOne(this->Groups(), entity.guid, read), 0);
    EXPECT_EQ(read.guid, entity.guid);
    EXPECT_EQ(Narrow(read.name), "Mail");
    EXPECT_EQ(this->Names(), std::vector<std::string>{"Mail"});
    this->Rollback();
    EXPECT_TRUE(this->Names().empty());
    EXPECT_EQ(Kind::GetOne(this->Groups(), entity.guid, read), kFail);

    const oxa::guid_t kept = this->AddCommitted("Work");
    ASSERT_EQ(Kind::GetOne(this->Groups(), kept, read), 0);
    EXPECT_EQ(Narrow(read.name), "Work");
    this->OnAccounts([&](vlt::dao::IAccountsDatabase& accounts) {
        const auto stored = Kind::GetGroup(accounts, ToDao(kept));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetName(), "Work");
        EXPECT_EQ(stored->GetParentGroup(), Kind::Root());
    });
}

// The listing empties the caller's vector and gives the groups ascending by GUID, without
// the root groups and the other kind's groups.
TYPED_TEST(AccountGroupContext, ListingIsByGuid) {
    using Kind = TypeParam;
    typename TestFixture::Entities groups(3);
    EXPECT_EQ(Kind::GetAll(this->Groups(), groups), 0);
    EXPECT_TRUE(groups.empty());

    std::vector<Guid> expected;
    this->OnAccounts([&](vlt::dao::IAccountsDatabase& accounts) {
        for (const char* name : {"c", "a", "b"}) expected.push_back(Kind::CreateGroup(accounts, name));
        Kind::CreateOtherGroup(accounts);
    });
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Kind::GetAll(this->Groups(), groups), 0);
    std::vector<Guid> listed;
    for (const auto& group : groups) listed.push_back(ToDao(group.guid));
    EXPECT_EQ(listed, expected);
}

// The GUID rules and the answers for groups that are not there (an unknown GUID, a group of
// the other kind, one removed already).
TYPED_TEST(AccountGroupContext, GuidRulesAndMissingGroups) {
    using Kind = TypeParam;
    const oxa::guid_t existing = this->AddCommitted("existing");
    const oxa::guid_t removed = this->AddCommitted("removed");
    Guid otherKind;
    this->OnAccounts([&](vlt::dao::IAccountsDatabase& accounts) { otherKind = Kind::CreateOtherGroup(accounts); });
    this->Begin();
    ASSERT_EQ(Kind::Remove(this->Groups(), removed), 0);

    auto withGuid = this->Named("new", existing);
    EXPECT_EQ(Kind::Add(this->Groups(), withGuid), kInvalidArgument);
    EXPECT_EQ(Kind::Update(this->Groups(), this->Named("renamed")), kInvalidArgument);
    EXPECT_EQ(Kind::Remove(this->Groups(), oxa::guid_t{}), kInvalidArgument);
    // The root groups hold the accounts of removed groups: they are not removed.
    EXPECT_EQ(Kind::Remove(this->Groups(), ToOxa(Kind::Root())), kInvalidArgument);

    const struct {
        const char* name;
        oxa::guid_t guid;
    } missing[] = {{"unknown", ToOxa(Guid{{0x42, 7}})}, {"other kind", ToOxa(otherKind)}};
    for (const auto& m : missing) {
        SCOPED_TRACE(m.name);
        typename TestFixture::Entity read;
        EXPECT_EQ(Kind::GetOne(this->Groups(), m.guid, read), kFail);
        EXPECT_EQ(Kind::Update(this->Groups(), this->Named("renamed", m.guid)), kFail);
        EXPECT_EQ(Kind::Remove(this->Groups(), m.guid), kNotFound);
        validation::GroupValidationResult result;
        result.name.validationResult = validation::entity_validation_result::Type::from_value(4);
        EXPECT_EQ(Kind::Validate(this->Groups(), m.guid, result), kNotFound);
        EXPECT_EQ(result.name.validationResult.value(), 4u);  // untouched
    }
    EXPECT_EQ(Kind::Update(this->Groups(), this->Named("renamed", existing)), 0);
    this->Commit();
    EXPECT_EQ(this->Names(), std::vector<std::string>{"renamed"});
    this->OnAccounts([&](vlt::dao::IAccountsDatabase& accounts) {
        EXPECT_FALSE(Kind::GetGroup(accounts, Kind::Root())->IsDeleted());
        EXPECT_TRUE(Kind::GetGroup(accounts, ToDao(removed))->IsDeleted());
    });
}

// A removed group's accounts, those marked deleted too, move to the root group and stay;
// the group is marked deleted and no longer listed.
TYPED_TEST(AccountGroupContext, RemovalMovesTheAccountsToTheRootGroup) {
    using Kind = TypeParam;
    const oxa::guid_t removed = this->AddCommitted("removed");
    const oxa::guid_t kept = this->AddCommitted("kept");
    Guid live, deleted, elsewhere;
    this->OnAccounts([&](vlt::dao::IAccountsDatabase& accounts) {
        live = Kind::CreateAccount(accounts, ToDao(removed))->GetGuid();
        const auto gone = Kind::CreateAccount(accounts, ToDao(removed));
        gone->SetDeleted(true);
        gone->Flush();
        deleted = gone->GetGuid();
        elsewhere = Kind::CreateAccount(accounts, ToDao(kept))->GetGuid();
    });
    this->Begin();
    ASSERT_EQ(Kind::Remove(this->Groups(), removed), 0);
    EXPECT_EQ(this->Names(), std::vector<std::string>{"kept"});
    this->Commit();

    this->OnAccounts([&](vlt::dao::IAccountsDatabase& accounts) {
        const auto liveAccount = Kind::GetAccount(accounts, live);
        ASSERT_NE(liveAccount, nullptr);
        EXPECT_EQ(liveAccount->GetParentGroup(), Kind::Root());
        EXPECT_FALSE(liveAccount->IsDeleted());
        EXPECT_EQ(Kind::GetAccount(accounts, deleted)->GetParentGroup(), Kind::Root());
        EXPECT_EQ(Kind::GetAccount(accounts, elsewhere)->GetParentGroup(), ToDao(kept));
    });
}

// Changes and validations need the transaction, reads only the vault; a locked vault gives
// nothing.
TYPED_TEST(AccountGroupContext, WithoutATransactionOrAVault) {
    using Kind = TypeParam;
    const oxa::guid_t group = this->AddCommitted("group");
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        if (locked) this->Lock();
        const oxa::result_t reads = locked ? kNoDatabase : 0;
        typename TestFixture::Entities groups;
        typename TestFixture::Entity read;
        EXPECT_EQ(Kind::GetAll(this->Groups(), groups), reads);
        EXPECT_EQ(Kind::GetOne(this->Groups(), group, read), reads);
        auto entity = this->Named("new");
        EXPECT_EQ(Kind::Add(this->Groups(), entity), kNoDatabase);
        EXPECT_EQ(Kind::Update(this->Groups(), this->Named("renamed", group)), kNoDatabase);
        EXPECT_EQ(Kind::Remove(this->Groups(), group), kNoDatabase);
        validation::GroupValidationResult result;
        EXPECT_EQ(Kind::Validate(this->Groups(), group, result), kNoDatabase);
    }
}

// The library's validator through the database context: a unique name is valid, a name that
// another group of the kind carries is not; either way the name's policy comes along.
TYPED_TEST(AccountGroupContext, ValidationByTheLibrarysValidator) {
    using Kind = TypeParam;
    const oxa::guid_t unique = this->AddCommitted("unique");
    const oxa::guid_t twin = this->AddCommitted("twin");
    this->AddCommitted("twin");
    this->Begin();
    const struct {
        const char* name;
        oxa::guid_t group;
        oxa::result_t answer;
        unsigned nameResult;
    } cases[] = {{"unique", unique, 0, 0}, {"twin", twin, 1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        validation::GroupValidationResult result;
        EXPECT_EQ(Kind::Validate(this->Groups(), c.group, result), c.answer);
        EXPECT_EQ(result.name.validationResult.value(), c.nameResult);
        EXPECT_EQ(result.name.policy.minLength, 1u);
        EXPECT_EQ(result.name.policy.maxLength, 256u);
        EXPECT_EQ(result.name.policy.fieldUniqueness, 1u);
    }
}

// The context answers its own interface and 0 with the same object, nothing else (the other
// group context's id neither).
TYPED_TEST(AccountGroupContext, Interfaces) {
    using Kind = TypeParam;
    for (const oxa::iid_t iid : {oxa::iid_t{0}, oxa::iid_of<typename Kind::Context>}) {
        void* out = nullptr;
        ASSERT_EQ(this->m_groups->QueryInterface(iid, &out), 0);
        EXPECT_EQ(out, static_cast<void*>(this->m_groups.get()));
        static_cast<typename Kind::Context*>(out)->Release();
    }
    void* untouched = this;
    EXPECT_EQ(this->m_groups->QueryInterface(oxa::iid_of<typename Kind::OtherContext>, &untouched),
              static_cast<oxa::result_t>(0x80000001u));
    EXPECT_EQ(untouched, static_cast<void*>(this));
}

// ---- validation over a validator double ----

// Answers the findings it is given for any group and one policy for any path.
class ScriptedValidator : public vlt::validator::IAccountsValidator {
public:
    using Findings = std::vector<vlt::validator::FieldValidationResult>;
    using KeyPath = vlt::validator::KeyPath;

    Findings Validate(const boost::shared_ptr<vlt::dao::IWebAccount>&) override { return {}; }
    Findings Validate(const boost::shared_ptr<vlt::dao::IAppAccount>&) override { return {}; }
    Findings Validate(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group) override {
        return Asked("web group", group->GetGuid());
    }
    Findings Validate(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group) override {
        return Asked("app group", group->GetGuid());
    }
    vlt::validator::validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IWebAccount>&,
                                                          const KeyPath&, const std::string&) override {
        return vlt::validator::validation_result::Valid;
    }
    vlt::validator::validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IAppAccount>&,
                                                          const KeyPath&, const std::string&) override {
        return vlt::validator::validation_result::Valid;
    }
    vlt::validator::validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IWebAccountGroup>&,
                                                          const KeyPath&, const std::string&) override {
        return vlt::validator::validation_result::Valid;
    }
    vlt::validator::validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IAppAccountGroup>&,
                                                          const KeyPath&, const std::string&) override {
        return vlt::validator::validation_result::Valid;
    }
    vlt::validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccount>&,
                                               const KeyPath& path) override {
        return Policy("web account", path);
    }
    vlt::validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccount>&,
                                               const KeyPath& path) override {
        return Policy("app account", path);
    }
    vlt::validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccountGroup>&,
                                               const KeyPath& path) override {
        return Policy("web group", path);
    }
    vlt::validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccountGroup>&,
                                               const KeyPath& path) override {
        return Policy("app group", path);
    }

    Findings findings;
    // What was asked, in order: the kind of record and the first path component's name.
    std::vector<std::string> questions;

private:
    Findings Asked(const std::string& kind, const Guid&) {
        questions.push_back("Validate " + kind);
        return findings;
    }
    vlt::validator::FieldPolicy Policy(const std::string& kind, const KeyPath& path) {
        questions.push_back("GetFieldPolicy " + kind + " " +
                            (path.components.empty() ? std::string() : path.components.front().name));
        vlt::validator::FieldPolicy policy;
        policy.minLength = 1;
        policy.maxLength = 255;
        policy.fieldFormat = vlt::validator::field_format::None;
        policy.fieldUniqueness = 3;
        return policy;
    }
};

// The accounts database of a working copy and the validator double for every caller.
class FixedDistributor : public oxa::test::Counted<vlt::bl::IDatabaseDistributor> {
public:
    FixedDistributor(boost::shared_ptr<vlt::dao::IAccountsDatabase> accounts,
                     boost::shared_ptr<vlt::validator::IAccountsValidator> validator)
        : m_accounts(std::move(accounts)), m_validator(std::move(validator)) {}

    boost::shared_ptr<vlt::dao::IAccountsDatabase> GetAccountsDatabase() override { return m_accounts; }
    boost::shared_ptr<vlt::dao::IAccountsDatabase> GetTransactionAccountsDatabase() override { return m_accounts; }
    boost::shared_ptr<vlt::dao::IAccountsDatabase> GetCurrentAccountsDatabase() override { return m_accounts; }
    boost::shared_ptr<vlt::validator::IAccountsValidator> GetAccountsValidator() override { return m_validator; }
    boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetSecureMemosDatabase() override { return {}; }
    boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetTransactionSecureMemosDatabase() override { return {}; }
    boost::shared_ptr<vlt::dao::ISecureMemosDatabase> GetCurrentSecureMemosDatabase() override { return {}; }
    boost::shared_ptr<vlt::validator::ISecureMemosValidator> GetSecureMemosValidator() override { return {}; }
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetIdentitiesDatabase() override { return {}; }
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetTransactionIdentitiesDatabase() override { return {}; }
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> GetCurrentIdentitiesDatabase() override { return {}; }
    boost::shared_ptr<vlt::validator::IIdentitiesValidator> GetIdentitiesValidator() override { return {}; }

private:
    boost::shared_ptr<vlt::dao::IAccountsDatabase> m_accounts;
    boost::shared_ptr<vlt::validator::IAccountsValidator> m_validator;
};

template <class Kind>
class AccountGroupValidation : public bl_test::VaultFixture {
protected:
    boost::shared_ptr<ScriptedValidator> m_validator = boost::make_shared<ScriptedValidator>();
    FixedDistributor m_distributor{accounts, m_validator};
    oxa::test::ServiceLocator m_locator;
    oxa::objptr_t<typename Kind::Impl> m_context =
        vlt::bl::CreateContext<typename Kind::Context, typename Kind::Impl>(&m_locator, &m_distributor);
};

TYPED_TEST_SUITE(AccountGroupValidation, Kinds);

vlt::validator::FieldValidationResult Finding(vlt::validator::validation_result::Type code,
                                              vlt::validator::KeyPath path) {
    vlt::validator::FieldValidationResult finding;
    finding.validationResult = code;
    finding.keyPath = std::move(path);
    return finding;
}

// The name's result is reset and carries the name's policy; the last finding about the name
// sets it; any finding at all answers 1.
TYPED_TEST(AccountGroupValidation, TheNamesFindingAndPolicy) {
    using Kind = TypeParam;
    namespace paths = vlt::bl::entity::validation::helpers;
    using vlt::validator::validation_result::TooLong;
    using vlt::validator::validation_result::NotUnique;
    using vlt::validator::validation_result::Required;
    const Guid group = Kind::CreateGroup(*this->accounts, "group");
    const std::string kind = std::is_same_v<Kind, WebGroups> ? "web group" : "app group";
    const struct {
        const char* name;
        std::vector<vlt::validator::FieldValidationResult> findings;
        oxa::result_t answer;
        unsigned nameResult;
    } cases[] = {
        {"valid", {}, 0, 0},
        {"the name", {Finding(Required, paths::NameKeyPath())}, 1, 2},
        {"the name twice", {Finding(Required, paths::NameKeyPath()), Finding(NotUnique, paths::NameKeyPath())}, 1, 5},
        {"another field only", {Finding(TooLong, paths::CommentKeyPath())}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        this->m_validator->findings = c.findings;
        this->m_validator->questions.clear();
        validation::GroupValidationResult result;
        result.name.validationResult = validation::entity_validation_result::Type::from_value(3);
        EXPECT_EQ(Kind::Validate(*this->m_context, ToOxa(group), result), c.answer);
        EXPECT_EQ(result.name.validationResult.value(), c.nameResult);
        EXPECT_EQ(result.name.policy.minLength, 1u);
        EXPECT_EQ(result.name.policy.maxLength, 255u);
        EXPECT_EQ(result.name.policy.fieldUniqueness, 1u);
        EXPECT_EQ(this->m_validator->questions,
                  (std::vector<std::string>{"Validate " + kind, "GetFieldPolicy " + kind + " name"}));
    }
}

// Without a validator a validation of an existing group answers 0x8000004b and leaves the
// result as it was.
TYPED_TEST(AccountGroupValidation, WithoutAValidator) {
    using Kind = TypeParam;
    FixedDistributor distributor(this->accounts, nullptr);
    const auto context = vlt::bl::CreateContext<typename Kind::Context, typename Kind::Impl>(&this->m_locator,
                                                                                              &distributor);
    const Guid group = Kind::CreateGroup(*this->accounts, "group");
    validation::GroupValidationResult result;
    result.name.policy.maxLength = 77;
    EXPECT_EQ(Kind::Validate(*context, ToOxa(group), result), kFail);
    EXPECT_EQ(result.name.policy.maxLength, 77u);
}

// A validator that fails leaves the method as its exception (the group contexts catch
// nothing); a group of the other kind is not validated.
TYPED_TEST(AccountGroupValidation, OtherKindAndValidatorFailures) {
    using Kind = TypeParam;
    const Guid other = Kind::CreateOtherGroup(*this->accounts);
    validation::GroupValidationResult result;
    EXPECT_EQ(Kind::Validate(*this->m_context, ToOxa(other), result), kNotFound);
    EXPECT_TRUE(this->m_validator->questions.empty());

    const Guid group = Kind::CreateGroup(*this->accounts, "group");
    // A result code that the entity side has no value for is a require violation.
    this->m_validator->findings = {Finding(static_cast<vlt::validator::validation_result::Type>(9),
                                           vlt::bl::entity::validation::helpers::NameKeyPath())};
    EXPECT_THROW(Kind::Validate(*this->m_context, ToOxa(group), result), std::exception);
}

}  // namespace
