// The accounts validator over a vault: whole accounts with their logins, groups, the key
// paths it walks, and each uniqueness rule.

#include <stdexcept>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "dao/iaccount_group.h"
#include "dao/iaccount_icon.h"
#include "dao/iaccount_login.h"
#include "dao/iaccounts_database.h"
#include "dao/iapp_account.h"
#include "dao/ilogin.h"
#include "dao/iweb_account.h"
#include "validator/accounts_validator_impl.h"
#include "validator/validator_exceptions.h"
#include "validator_test_support.h"

namespace {

using namespace vlt::validator;
using validator_test::Path;
namespace result = validation_result;
using vlt::dao::Guid;

struct Flat {
    std::string path;
    result::Type result;
    Guid guid;  // of the first component, nil when it has none
    bool operator==(const Flat& o) const { return path == o.path && result == o.result && guid == o.guid; }
};

std::ostream& operator<<(std::ostream& out, const Flat& f) { return out << f.path << " " << int(f.result); }

std::vector<Flat> Flatten(const std::vector<FieldValidationResult>& results) {
    std::vector<Flat> flat;
    for (const FieldValidationResult& r : results) {
        Flat f{"", r.validationResult, Guid{}};
        for (const KeyPathComponent& c : r.keyPath.components) f.path += (f.path.empty() ? "" : "/") + c.name;
        const auto guid = r.keyPath.components.front().attributes.find("guid");
        if (guid != r.keyPath.components.front().attributes.end()) f.guid = boost::any_cast<Guid>(guid->second);
        flat.push_back(f);
    }
    return flat;
}

KeyPath Nested(const std::string& head, const Guid& guid, const std::vector<std::string>& rest) {
    KeyPath path{{KeyPathComponent{head, {{"guid", boost::any(guid)}}}}};
    for (const std::string& name : rest) path.components.push_back({name, {}});
    return path;
}

class AccountsValidatorTest : public validator_test::VaultFixture {
protected:
    boost::shared_ptr<vlt::dao::IAccountsDatabase> Db() { return m_dao->GetAccountsDatabase(); }

    boost::shared_ptr<vlt::dao::IWebAccount> Web(const std::string& name, const std::string& url) {
        auto account = Db()->CreateWebAccount(name, {}, {});
        account->SetUrl(url);
        account->Flush();
        return account;
    }
    boost::shared_ptr<vlt::dao::IAppAccount> App(const std::string& name, const std::string& hardware,
                                                 const std::string& path, vlt::dao::PathApplyType::Type applyType,
                                                 const std::string& window) {
        auto account = Db()->CreateAppAccount(name, {}, {});
        account->SetHardwareId(hardware);
        account->SetDeviceName("device");
        account->SetPath(path);
        account->SetApplyType(applyType);
        account->SetWindowId(window);
        account->Flush();
        return account;
    }
    boost::shared_ptr<vlt::dao::ILogin> LoginOf(const Guid& account, const std::string& user,
                                                const std::string& password = "secret") {
        auto login = Db()->CreateLoginForAccount(user, account, {}, {});
        login->SetPassword(password);
        login->Flush();
        return login;
    }
    static void MarkDeleted(const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry) {
        entry->SetDeleted(true);
        entry->Flush();
    }

    const boost::shared_ptr<AccountsValidatorImpl> m_validator = boost::make_shared<AccountsValidatorImpl>(m_dao);
};

TEST_F(AccountsValidatorTest, WholeWebAccountWithItsLogins) {
    const auto account = Web("", "example.com");
    const auto login = LoginOf(account->GetGuid(), "user", "");
    EXPECT_EQ(Flatten(m_validator->Validate(account)),
              (std::vector<Flat>{{"name", result::TooShort, Guid{}}, {"login/password", result::TooShort, login->GetGuid()}}));

    const auto valid = Web("valid", "valid.example.org");
    LoginOf(valid->GetGuid(), "u", std::string(256, 'p'));
    EXPECT_TRUE(m_validator->Validate(valid).empty());
    LoginOf(valid->GetGuid(), "v", std::string(257, 'p'));
    EXPECT_EQ(Flatten(m_validator->Validate(valid)).size(), 1u);
}

TEST_F(AccountsValidatorTest, IconsAndLinksMarkedDeleted) {
    const auto account = Web("icons", "icons.example.com");
    account->SetIcon(std::vector<unsigned char>(8193, 7));
    account->Flush();
    Db()->CreateAccountIcon(account->GetGuid(), 1, {});
    EXPECT_EQ(Flatten(m_validator->Validate(account)), (std::vector<Flat>{{"icon", result::TooLong, Guid{}}}));
    account->SetIcon(std::vector<unsigned char>(8192, 7));
    account->Flush();
    EXPECT_TRUE(m_validator->Validate(account).empty());

    // A bad login behind a link marked deleted is not looked at.
    const auto login = Db()->CreateLogin("", {});
    const auto link = Db()->CreateAccountLogin(account->GetGuid(), login->GetGuid(), {});
    EXPECT_EQ(Flatten(m_validator->Validate(account)).size(), 2u);
    MarkDeleted(link);
    EXPECT_TRUE(m_validator->Validate(account).empty());
}

TEST_F(AccountsValidatorTest, WebAccountNamesAndUrls) {
    const auto first = Web("shop", "https://shop.example.com/a");
    const auto second = Web("shop", "https://other.example.com/");
    EXPECT_EQ(Flatten(m_validator->Validate(first)), (std::vector<Flat>{{"name", result::NotUnique, Guid{}}}));
    EXPECT_EQ(Flatten(m_validator->Validate(second)), (std::vector<Flat>{{"name", result::NotUnique, Guid{}}}));
    MarkDeleted(second);
    EXPECT_TRUE(m_validator->Validate(first).empty());

    struct Case {
        std::string field;
        std::string value;
        result::Type expected;
    };
    Web("taken", "https://taken.example.com/a");
    const auto account = Web("mine", "https://mine.example.com/a");
    for (const Case& c : std::vector<Case>{{"name", "mine", result::Valid},
                                          {"name", "taken", result::NotUnique},
                                          {"name", "Taken", result::Valid},
                                          {"url", "https://mine.example.com/a", result::Valid},
                                          {"url", "https://taken.example.com/a", result::NotUnique},
                                          {"url", "localhost", result::InvalidFormat},
                                          {"url", "", result::TooShort},
                                          {"comment", std::string(2049, 'c'), result::TooLong},
                                          {"icon", std::string(8193, 'i'), result::TooLong},
                                          {"icon", "", result::Valid}})
        EXPECT_EQ(m_validator->ValidateField(account, Path(c.field), c.value), c.expected) << c.field << " " << c.value;
}

TEST_F(AccountsValidatorTest, ApplicationAccountNamesPerDevice) {
    const auto a = App("tool", "hw1", "/bin/a", vlt::dao::PathApplyType::Path, "");
    const auto b = App("tool", "hw2", "/bin/b", vlt::dao::PathApplyType::Path, "");
    EXPECT_TRUE(m_validator->Validate(a).empty());
    EXPECT_TRUE(m_validator->Validate(b).empty());
    const auto c = App("tool", "hw1", "/bin/c", vlt::dao::PathApplyType::Path, "");
    EXPECT_EQ(Flatten(m_validator->Validate(a)), (std::vector<Flat>{{"name", result::NotUnique, Guid{}}}));
    EXPECT_EQ(Flatten(m_validator->Validate(c)), (std::vector<Flat>{{"name", result::NotUnique, Guid{}}}));
    EXPECT_EQ(Flatten(m_validator->Validate(App("", "", "", vlt::dao::PathApplyType::Path, ""))),
              (std::vector<Flat>{{"hardware_id", result::TooShort, Guid{}},
                                 {"name", result::TooShort, Guid{}},
                                 {"path", result::TooShort, Guid{}}}));
}

TEST_F(AccountsValidatorTest, ApplicationAccountPathsByApplyType) {
    using vlt::dao::PathApplyType;
    struct Case {
        const char* what;
        PathApplyType::Type applyType;
        std::string firstWindow, secondWindow;
        bool unique;
    };
    for (const Case& c : std::vector<Case>{{"folder, other windows", PathApplyType::Folder, "w1", "w2", true},
                                          {"folder, same window", PathApplyType::Folder, "w1", "w1", false},
                                          {"path, other windows", PathApplyType::Path, "w1", "w2", false}}) {
        const std::string path = std::string("/opt/") + c.what;
        const auto first = App(std::string("first ") + c.what, "hw", path, c.applyType, c.firstWindow);
        const auto second = App(std::string("second ") + c.what, "hw", path, c.applyType, c.secondWindow);
        const std::vector<Flat> expected =
            c.unique ? std::vector<Flat>{} : std::vector<Flat>{{"path", result::NotUnique, Guid{}}};
        EXPECT_EQ(Flatten(m_validator->Validate(first)), expected) << c.what;
        EXPECT_EQ(Flatten(m_validator->Validate(second)), expected) << c.what;
        // The candidate path is what is judged.
        EXPECT_EQ(m_validator->ValidateField(first, Path("path"), path + "/elsewhere"), result::Valid) << c.what;
    }
    const auto odd = App("odd", "hw", "/opt/odd", static_cast<PathApplyType::Type>(2), "");
    try {
        m_validator->Validate(odd);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unsupported path scope");
    }
}

TEST_F(AccountsValidatorTest, UserNamesAreUniqueAmongTheLoginsOfOneAccount) {
    const auto account = Web("a", "a.example.com");
    const auto first = LoginOf(account->GetGuid(), "same");
    const auto second = LoginOf(account->GetGuid(), "same");
    LoginOf(account->GetGuid(), "SAME");
    // One result for each of the two, in link order.
    const std::vector<Flat> found = Flatten(m_validator->Validate(account));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0].guid, found[1].guid);
    for (const Flat& f : found) {
        EXPECT_EQ(f.path, "login/user_name");
        EXPECT_EQ(f.result, result::NotUnique);
        EXPECT_TRUE(f.guid == first->GetGuid() || f.guid == second->GetGuid());
    }

    // The same user name on an unrelated account is fine; a deleted sibling does not count.
    const auto other = Web("b", "b.example.com");
    const auto lone = LoginOf(other->GetGuid(), "same");
    EXPECT_TRUE(m_validator->Validate(other).empty());
    EXPECT_EQ(m_validator->ValidateField(other, Nested("login", lone->GetGuid(), {"user_name"}), "same"),
              result::Valid);
    EXPECT_EQ(m_validator->ValidateField(account, Nested("login", first->GetGuid(), {"user_name"}), "fresh"),
              result::Valid);
    MarkDeleted(second);
    EXPECT_EQ(m_validator->ValidateField(account, Nested("login", first->GetGuid(), {"user_name"}), "same"),
              result::Valid);
}

TEST_F(AccountsValidatorTest, GroupNamesPerFamily) {
    const auto web = Db()->CreateWebAccountGroup({}, "group", {});
    const auto app = Db()->CreateAppAccountGroup({}, "group", {});
    EXPECT_TRUE(m_validator->Validate(web).empty());
    EXPECT_TRUE(m_validator->Validate(app).empty());
    const auto twin = Db()->CreateWebAccountGroup({}, "group", {});
    EXPECT_EQ(Flatten(m_validator->Validate(twin)), (std::vector<Flat>{{"name", result::NotUnique, Guid{}}}));
    EXPECT_EQ(m_validator->ValidateField(app, Path("name"), ""), result::TooShort);
    EXPECT_EQ(m_validator->ValidateField(app, Path("name"), "group"), result::Valid);
}

TEST_F(AccountsValidatorTest, KeyPaths) {
    const auto web = Web("w", "w.example.com");
    const auto app = App("a", "hw", "/a", vlt::dao::PathApplyType::Path, "");
    const auto login = LoginOf(web->GetGuid(), "u");
    const auto icon = Db()->CreateAccountIcon(web->GetGuid(), 1, {});
    const auto group = Db()->CreateWebAccountGroup({}, "g", {});

    const FieldPolicy userName = m_validator->GetFieldPolicy(app, Nested("login", login->GetGuid(), {"user_name"}));
    EXPECT_EQ(userName.fieldUniqueness, 2u);
    EXPECT_EQ(m_validator->GetFieldPolicy(web, Path("url")).maxLength, 2048u);
    EXPECT_EQ(m_validator->GetFieldPolicy(app, Path("path")).fieldFormat, field_format::FilePath);

    EXPECT_THROW(m_validator->GetFieldPolicy(web, KeyPath{}), InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(app, Path("url")), InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(web, Path("default_login")), InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(group, Nested("name", Guid{}, {"x"})), UnsupportedOperationException);
    EXPECT_THROW(m_validator->ValidateField(group, Nested("x", Guid{}, {"y"}), "v"), UnsupportedOperationException);
    EXPECT_THROW(m_validator->GetFieldPolicy(web, Nested("login", login->GetGuid(), {"user_name", "x"})),
                 UnsupportedOperationException);
    EXPECT_THROW(m_validator->GetFieldPolicy(web, Nested("login", login->GetGuid(), {"name"})), InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(web, Nested("account_icon", icon->GetGuid(), {"data"})),
                 InvalidPathException);
    EXPECT_THROW(m_validator->ValidateField(web, Nested("account_icon", icon->GetGuid(), {"data"}), "v"),
                 InvalidPathException);
    EXPECT_THROW(m_validator->GetFieldPolicy(web, Nested("account_icon", icon->GetGuid(), {"data", "x"})),
                 UnsupportedOperationException);
    EXPECT_THROW(m_validator->GetFieldPolicy(web, Nested("other", login->GetGuid(), {"user_name"})),
                 InvalidPathException);
    // A GUID that names no stored login.
    EXPECT_THROW(m_validator->GetFieldPolicy(web, Nested("login", web->GetGuid(), {"user_name"})),
                 InvalidPathException);

    KeyPath noGuid{{KeyPathComponent{"login", {}}, KeyPathComponent{"user_name", {}}}};
    try {
        m_validator->GetFieldPolicy(web, noGuid);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "map::at:  key not found");
    }
    noGuid.components[0].attributes["guid"] = std::string("not a uuid");
    EXPECT_THROW(m_validator->GetFieldPolicy(web, noGuid), boost::bad_any_cast);
}

}  // namespace
