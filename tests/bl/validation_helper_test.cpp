// The validation helpers: matching findings to entries and fields, the conversions of the
// validator's values, and the field policies asked of an accounts validator double over
// account records of a vault.
#include "bl/validation_helper.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl/account_field_policy.h"
#include "bl/account_validation.h"
#include "bl/guid_conversion.h"
#include "bl/validation_key_paths.h"
#include "dao/iaccount_group.h"
#include "code_contracts/exceptions/require_violation_exception.h"
#include "vault_fixture.h"

namespace {

namespace helpers = vlt::bl::entity::validation::helpers;
namespace entity_validation = vlt::bl::entity::validation;
namespace validator = vlt::validator;
using validator::FieldValidationResult;
using validator::KeyPath;
using validator::KeyPathComponent;

oxa::guid_t Guid(std::uint8_t last) {
    oxa::guid_t guid{};
    guid.data[0] = 0xa0;
    guid.data[15] = last;
    return guid;
}

FieldValidationResult Finding(std::vector<KeyPathComponent> components) {
    FieldValidationResult result;
    result.validationResult = validator::validation_result::TooLong;
    result.keyPath.components = std::move(components);
    return result;
}

KeyPathComponent WithGuid(const std::string& name, const oxa::guid_t& guid) {
    KeyPathComponent component{name, {}};
    component.attributes["guid"] = vlt::bl::helpers::ToDaoGuid(guid);
    return component;
}

TEST(ValidationHelpers, MatchesEntriesAndWholeFieldNames) {
    const oxa::guid_t login = Guid(1);
    const auto finding = Finding({WithGuid("login", login), KeyPathComponent{"user_name", {}}});
    EXPECT_TRUE(helpers::IsResultForEntity(finding, login));
    EXPECT_FALSE(helpers::IsResultForEntity(finding, Guid(2)));
    EXPECT_FALSE(helpers::IsResultForEntity(finding, oxa::guid_t{}));
    for (const char* key : {"user_name", "login"}) EXPECT_TRUE(helpers::IsSpecifiedField(finding, key)) << key;
    for (const char* key : {"user", "user_name2", "user_nam", ""})
        EXPECT_FALSE(helpers::IsSpecifiedField(finding, key)) << key;

    const auto plain = Finding({KeyPathComponent{"name", {}}});
    EXPECT_FALSE(helpers::IsResultForEntity(plain, oxa::guid_t{}));

    // A "guid" of another type is no GUID.
    auto odd = Finding({KeyPathComponent{"login", {}}});
    odd.keyPath.components[0].attributes["guid"] = std::string("a0");
    EXPECT_THROW(helpers::IsResultForEntity(odd, login), boost::bad_any_cast);

    const auto empty = Finding({});
    EXPECT_THROW(helpers::IsResultForEntity(empty, login), code_contracts::RequireViolationException);
    EXPECT_THROW(helpers::IsSpecifiedField(empty, "name"), code_contracts::RequireViolationException);
}

TEST(ValidationHelpers, OneFieldTests) {
    const struct {
        bool (*test)(const FieldValidationResult&);
        const char* key;
    } cases[] = {
        {&helpers::IsResultForNameField, "name"},
        {&helpers::IsResultForContentField, "content"},
        {&helpers::IsResultForCommentField, "comment"},
        {&helpers::IsResultForIconField, "icon"},
        {&helpers::IsResultForUrlField, "url"},
        {&helpers::IsResultForUserNameField, "user_name"},
        {&helpers::IsResultForPasswordField, "password"},
        {&helpers::IsResultForPathField, "path"},
        {&helpers::IsResultForWindowsIdField, "windows_id"},
        {&helpers::IsResultForHardwareIdField, "hardware_id"},
        {&helpers::IsResultForDeviceNameField, "device_name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        for (const auto& other : cases)
            EXPECT_EQ(c.test(Finding({KeyPathComponent{other.key, {}}})), c.key == std::string(other.key)) << other.key;
    }
}

TEST(ValidationHelpers, Conversions) {
    for (int value = 0; value <= 5; ++value) {
        EXPECT_EQ(static_cast<int>(helpers::ConvertValidationResult(static_cast<validator::validation_result::Type>(value))),
                  value);
        EXPECT_EQ(static_cast<int>(helpers::ConvertPolicyFieldFormat(static_cast<validator::field_format::Type>(value))),
                  value);
    }
    for (int value : {6, -1, 100}) {
        EXPECT_THROW(helpers::ConvertValidationResult(static_cast<validator::validation_result::Type>(value)),
                     code_contracts::RequireViolationException)
            << value;
        EXPECT_THROW(helpers::ConvertPolicyFieldFormat(static_cast<validator::field_format::Type>(value)),
                     code_contracts::RequireViolationException)
            << value;
    }

    const struct {
        std::uint32_t uniqueness;
        std::uint32_t converted;
    } uniqueness[] = {{0, 0}, {1, 1}, {3, 1}, {7, 1}};
    for (const auto& u : uniqueness) {
        validator::FieldPolicy policy;
        policy.minLength = 2;
        policy.maxLength = 4000;
        policy.fieldFormat = validator::field_format::Url;
        policy.fieldUniqueness = u.uniqueness;
        const entity_validation::FieldPolicy converted = helpers::ConvertFieldPolicy(policy);
        EXPECT_EQ(converted.minLength, 2u);
        EXPECT_EQ(converted.maxLength, 4000u);
        EXPECT_EQ(converted.fieldFormat, entity_validation::field_format::Url);
        EXPECT_EQ(converted.fieldUniqueness, u.converted) << u.uniqueness;
    }
}

// An accounts validator that records the key paths it is asked about and answers one policy.
class RecordingValidator : public validator::IAccountsValidator {
public:
    std::vector<validator::FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IWebAccount>&) override {
        ++validations;
        return findings;
    }
    std::vector<validator::FieldValidationResult> Validate(const boost::shared_ptr<vlt::dao::IAppAccount>&) override {
        ++validations;
        return findings;
    }
    std::vector<validator::FieldValidationResult> Validate(
        const boost::shared_ptr<vlt::dao::IWebAccountGroup>&) override {
        return {};
    }
    std::vector<validator::FieldValidationResult> Validate(
        const boost::shared_ptr<vlt::dao::IAppAccountGroup>&) override {
        return {};
    }
    validator::validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IWebAccount>&, const KeyPath&,
                                                     const std::string&) override {
        return validator::validation_result::Valid;
    }
    validator::validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IAppAccount>&, const KeyPath&,
                                                     const std::string&) override {
        return validator::validation_result::Valid;
    }
    validator::validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IWebAccountGroup>&,
                                                     const KeyPath&, const std::string&) override {
        return validator::validation_result::Valid;
    }
    validator::validation_result::Type ValidateField(const boost::shared_ptr<vlt::dao::IAppAccountGroup>&,
                                                     const KeyPath&, const std::string&) override {
        return validator::validation_result::Valid;
    }
    validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccount>& account,
                                          const KeyPath& keyPath) override {
        return Answer("web", account->GetGuid(), keyPath);
    }
    validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccount>& account,
                                          const KeyPath& keyPath) override {
        return Answer("app", account->GetGuid(), keyPath);
    }
    validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IWebAccountGroup>& group,
                                          const KeyPath& keyPath) override {
        return Answer("web group", group->GetGuid(), keyPath);
    }
    validator::FieldPolicy GetFieldPolicy(const boost::shared_ptr<vlt::dao::IAppAccountGroup>& group,
                                          const KeyPath& keyPath) override {
        return Answer("app group", group->GetGuid(), keyPath);
    }

    struct Question {
        std::string kind;
        vlt::dao::Guid record;
        KeyPath path;
    };
    std::vector<Question> questions;
    bool fails = false;
    // What Validate answers for an account, and how often it was asked.
    std::vector<validator::FieldValidationResult> findings;
    int validations = 0;

private:
    validator::FieldPolicy Answer(const char* kind, const vlt::dao::Guid& record, const KeyPath& keyPath) {
        if (fails) throw std::runtime_error("Invalid path");
        questions.push_back({kind, record, keyPath});
        validator::FieldPolicy policy;
        policy.maxLength = 10 + static_cast<std::uint32_t>(questions.size());
        policy.fieldFormat = validator::field_format::Email;
        policy.fieldUniqueness = 2;
        return policy;
    }
};

class FieldPolicies : public bl_test::VaultFixture {
public:
    boost::shared_ptr<RecordingValidator> validator = boost::make_shared<RecordingValidator>();
    boost::shared_ptr<vlt::dao::IWebAccount> web =
        accounts->CreateWebAccount("w", vlt::dao::RootWebAccountGroupGuid(), vlt::dao::Guid{});
    boost::shared_ptr<vlt::dao::IAppAccount> app =
        accounts->CreateAppAccount("a", vlt::dao::RootAppAccountGroupGuid(), vlt::dao::Guid{});

    // The one component of the path asked last, or "login" {guid} and the field.
    std::string LastPath() const {
        const KeyPath& path = validator->questions.back().path;
        std::string text;
        for (const KeyPathComponent& component : path.components) {
            if (!text.empty()) text += "/";
            text += component.name;
            for (const auto& [name, value] : component.attributes) {
                const auto& guid = boost::any_cast<const vlt::dao::Guid&>(value);
                text += "{" + name + "=" + std::to_string(guid.data[15]) + "}";
            }
        }
        return text;
    }
};

TEST_F(FieldPolicies, AccountFieldsAskTheirOwnPath) {
    const struct {
        helpers::AccountFieldPath path;
        const char* key;
    } cases[] = {{&helpers::NameKeyPath, "name"},           {&helpers::CommentKeyPath, "comment"},
                 {&helpers::IconKeyPath, "icon"},           {&helpers::UrlKeyPath, "url"},
                 {&helpers::PathKeyPath, "path"},           {&helpers::WindowsIdKeyPath, "windows_id"},
                 {&helpers::HardwareIdKeyPath, "hardware_id"}, {&helpers::DeviceNameKeyPath, "device_name"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const entity_validation::FieldPolicy fromWeb = helpers::GetAccountFieldPolicy(validator, web, c.path);
        EXPECT_EQ(validator->questions.back().kind, "web");
        EXPECT_EQ(validator->questions.back().record, web->GetGuid());
        EXPECT_EQ(LastPath(), c.key);
        EXPECT_EQ(fromWeb.maxLength, 10 + validator->questions.size());
        EXPECT_EQ(fromWeb.fieldFormat, entity_validation::field_format::Email);
        EXPECT_EQ(fromWeb.fieldUniqueness, 1u);

        helpers::GetAccountFieldPolicy(validator, app, c.path);
        EXPECT_EQ(validator->questions.back().kind, "app");
        EXPECT_EQ(validator->questions.back().record, app->GetGuid());
        EXPECT_EQ(LastPath(), c.key);
    }
}

TEST_F(FieldPolicies, LoginFieldsAskUnderTheLogin) {
    const oxa::guid_t login = Guid(7);
    const struct {
        helpers::LoginFieldPath path;
        const char* expected;
    } cases[] = {{&helpers::LoginUserNameKeyPath, "login{guid=7}/user_name"},
                 {&helpers::LoginPasswordKeyPath, "login{guid=7}/password"},
                 {&helpers::LoginCommentKeyPath, "login{guid=7}/comment"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        helpers::GetLoginFieldPolicy(validator, web, login, c.path);
        EXPECT_EQ(validator->questions.back().kind, "web");
        EXPECT_EQ(LastPath(), c.expected);
        EXPECT_EQ(boost::any_cast<const vlt::dao::Guid&>(validator->questions.back().path.components[0].attributes.at("guid")),
                  vlt::bl::helpers::ToDaoGuid(login));
        helpers::GetLoginFieldPolicy(validator, app, login, c.path);
        EXPECT_EQ(validator->questions.back().kind, "app");
        EXPECT_EQ(LastPath(), c.expected);
    }
}

TEST_F(FieldPolicies, MissingPartsAndValidatorFailures) {
    const boost::shared_ptr<RecordingValidator> noValidator;
    const boost::shared_ptr<vlt::dao::IWebAccount> noRecord;
    EXPECT_THROW(helpers::GetAccountFieldPolicy(noValidator, web, &helpers::NameKeyPath),
                 code_contracts::RequireViolationException);
    EXPECT_THROW(helpers::GetAccountFieldPolicy(validator, noRecord, &helpers::NameKeyPath),
                 code_contracts::RequireViolationException);
    EXPECT_THROW(helpers::GetAccountFieldPolicy(validator, web, nullptr), boost::bad_function_call);
    EXPECT_THROW(helpers::GetLoginFieldPolicy(validator, app, Guid(1), nullptr), boost::bad_function_call);
    // The path is not built, nor the validator asked, before the checks hold.
    int built = 0;
    const boost::function<KeyPath()> counting = [&] {
        ++built;
        return helpers::NameKeyPath();
    };
    EXPECT_THROW(helpers::GetFieldPolicy(validator, noRecord, counting), code_contracts::RequireViolationException);
    EXPECT_EQ(built, 0);
    helpers::GetFieldPolicy(validator, web, counting);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(validator->questions.size(), 1u);

    validator->fails = true;
    EXPECT_THROW(helpers::GetAccountFieldPolicy(validator, web, &helpers::UrlKeyPath), std::runtime_error);
}

// ---- validation results of accounts and logins filled from the findings ----

FieldValidationResult Finding(validator::validation_result::Type code, std::vector<KeyPathComponent> components) {
    FieldValidationResult result = Finding(std::move(components));
    result.validationResult = code;
    return result;
}

TEST_F(FieldPolicies, AccountResultsTakeTheFindingsOfTheirFields) {
    using Result = entity_validation::AppAccountValidationResult;
    using R = validator::validation_result::Type;
    static constexpr vlt::bl::helpers::AccountValidationField<Result> kFields[] = {
        {&Result::name, &helpers::IsResultForNameField, &helpers::NameKeyPath},
        {&Result::windowId, &helpers::IsResultForWindowsIdField, &helpers::WindowsIdKeyPath},
        {&Result::comment, &helpers::IsResultForCommentField, &helpers::CommentKeyPath},
    };
    validator->findings = {
        Finding(validator::validation_result::TooShort, {KeyPathComponent{"name", {}}}),
        Finding(validator::validation_result::InvalidFormat, {KeyPathComponent{"windows_id", {}}}),
        Finding(validator::validation_result::TooLong, {KeyPathComponent{"name", {}}}),
        Finding(validator::validation_result::TooLong, {KeyPathComponent{"url", {}}}),
        // A login's comment is claimed by the account's comment test too: the field tests
        // look at the component names only.
        Finding(validator::validation_result::NotUnique, {WithGuid("login", Guid(1)), KeyPathComponent{"comment", {}}}),
    };
    Result result;
    result.path.validationResult = entity_validation::entity_validation_result::TooLong;  // not a field here
    vlt::bl::helpers::ValidateAccountRecord(boost::shared_ptr<validator::IAccountsValidator>(validator), app, kFields,
                                            result);
    EXPECT_EQ(validator->validations, 1);
    EXPECT_EQ(result.name.validationResult, static_cast<R>(validator::validation_result::TooLong)) << "the later one";
    EXPECT_EQ(result.windowId.validationResult, static_cast<R>(validator::validation_result::InvalidFormat));
    EXPECT_EQ(result.comment.validationResult, static_cast<R>(validator::validation_result::NotUnique));
    EXPECT_EQ(result.path.validationResult, entity_validation::entity_validation_result::TooLong);
    // Each field's policy is the validator's for its path, asked in the fields' order.
    ASSERT_EQ(validator->questions.size(), 3u);
    EXPECT_EQ(validator->questions[1].path.components.at(0).name, "windows_id");
    EXPECT_EQ(result.name.policy.maxLength, 11u);
    EXPECT_EQ(result.windowId.policy.maxLength, 12u);
    EXPECT_EQ(result.comment.policy.maxLength, 13u);

    // Without findings every field is valid again.
    validator->findings.clear();
    vlt::bl::helpers::ValidateAccountRecord(boost::shared_ptr<validator::IAccountsValidator>(validator), app, kFields,
                                            result);
    for (const auto* field : {&result.name, &result.windowId, &result.comment})
        EXPECT_EQ(field->validationResult, entity_validation::entity_validation_result::Valid);
}

TEST_F(FieldPolicies, LoginResultsTakeTheLoginsFindingsOnly) {
    using R = validator::validation_result::Type;
    const oxa::guid_t login = Guid(1);
    validator->findings = {
        Finding(validator::validation_result::TooLong, {KeyPathComponent{"comment", {}}}),
        Finding(validator::validation_result::TooShort, {WithGuid("login", Guid(2)), KeyPathComponent{"password", {}}}),
        Finding(validator::validation_result::InvalidFormat, {WithGuid("login", login), KeyPathComponent{"user_name", {}}}),
        Finding(validator::validation_result::TooShort, {WithGuid("login", login), KeyPathComponent{"password", {}}}),
    };
    entity_validation::LoginValidationResult result;
    vlt::bl::helpers::ValidateLoginOfAccountRecord(boost::shared_ptr<validator::IAccountsValidator>(validator), web,
                                                   login, result);
    EXPECT_EQ(result.userName.validationResult, static_cast<R>(validator::validation_result::InvalidFormat));
    EXPECT_EQ(result.password.validationResult, static_cast<R>(validator::validation_result::TooShort));
    EXPECT_EQ(result.comment.validationResult, entity_validation::entity_validation_result::Valid);
    ASSERT_EQ(validator->questions.size(), 3u);
    for (const auto& question : validator->questions) {
        EXPECT_EQ(question.kind, "web");
        ASSERT_EQ(question.path.components.size(), 2u);
        EXPECT_EQ(boost::any_cast<const vlt::dao::Guid&>(question.path.components[0].attributes.at("guid")),
                  vlt::bl::helpers::ToDaoGuid(login));
    }
    EXPECT_EQ(result.comment.policy.maxLength, 13u);

    // A login with no findings: three valid fields with their policies.
    entity_validation::LoginValidationResult other;
    vlt::bl::helpers::ValidateLoginOfAccountRecord(boost::shared_ptr<validator::IAccountsValidator>(validator), web,
                                                   Guid(3), other);
    for (auto* field : {&other.userName, &other.password, &other.comment}) {
        EXPECT_EQ(field->validationResult, entity_validation::entity_validation_result::Valid);
        EXPECT_NE(field->policy.maxLength, 0u);
    }
}

}  // namespace
