// The default names of identities and their sections, secure memos, bookmarks and accounts,
// and the generator root that hands the six generators out.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "dao/iaccounts_database.h"
#include "dao/iapp_account.h"
#include "dao/ibank_card.h"
#include "dao/ibank_cards_database.h"
#include "dao/ibookmark.h"
#include "dao/ibookmarks_database.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity.h"
#include "dao/iidentity_section.h"
#include "dao/isecure_memo.h"
#include "dao/isecure_memos_database.h"
#include "dao/iweb_account.h"
#include "validator/create_generator.h"
#include "validator_test_support.h"

namespace {

using namespace vlt::validator;
namespace keys = vlt::dao::IdentityTemplate;

class MemoProvider : public IDefaultNameProvider {
public:
    explicit MemoProvider(std::string text) : m_text(std::move(text)) {}
    std::string GetDefaultName() override { return m_text; }

private:
    std::string m_text;
};

class EntityGeneratorsTest : public validator_test::VaultFixture {
protected:
    const boost::shared_ptr<IGenerator> m_root = CreateGenerator(m_dao);
};

TEST_F(EntityGeneratorsTest, RootHandsOutTheSameGenerators) {
    EXPECT_EQ(m_root->GetAccountsGenerator(), m_root->GetAccountsGenerator());
    EXPECT_EQ(m_root->GetBankCardsGenerator(), m_root->GetBankCardsGenerator());
    for (const bool present : {bool(m_root->GetBookmarksGenerator()), bool(m_root->GetSecureMemosGenerator()),
                               bool(m_root->GetIdentitiesGenerator()), bool(m_root->GetAddressesGenerator())})
        EXPECT_TRUE(present);
    // No provider: a new card is named by the built-in text.
    const auto card = m_dao->GetBankCardsDatabase()->AddBankCard("", {}, {});
    m_root->GetBankCardsGenerator()->GenerateName(card, nullptr);
    EXPECT_EQ(card->GetName(), "New bank card");
}

TEST_F(EntityGeneratorsTest, Identities) {
    const auto db = m_dao->GetIdentitiesDatabase();
    const auto generator = m_root->GetIdentitiesGenerator();
    struct Case {
        std::string first, last, expected;
    };
    for (const Case& c : std::vector<Case>{{"Ann", "Lee", "Ann Lee"},
                                          {"", "Lee", "Lee"},
                                          {"Ann", "", "Ann"},
                                          {"", "", "New identity"},
                                          {"Ann", "Lee", "Ann Lee (1)"},
                                          {"Ann", "Lee", "Ann Lee (2)"}}) {
        const auto identity = db->CreateIdentity("", {});
        const auto data = identity->GetSectionGuidByType(keys::Identity::Type, true);
        if (!c.first.empty()) db->CreateIdentityRecord(keys::Identity::Person::FirstName, c.first, data, {});
        if (!c.last.empty()) db->CreateIdentityRecord(keys::Identity::Person::LastName, c.last, data, {});
        generator->GenerateName(identity, nullptr);
        EXPECT_EQ(db->GetIdentity(identity->GetGuid())->GetName(), c.expected);
    }

    // Sections: numbered among the identity's sections of the same type only.
    const auto identity = db->CreateIdentity("me", {});
    const auto section = [&](const std::string& type, const std::string& recordType, const std::string& value) {
        const auto s = db->CreateIdentitySection(type, "", identity->GetGuid(), {});
        if (!value.empty()) db->CreateIdentityRecord(recordType, value, s->GetGuid(), {});
        generator->GenerateName(s, nullptr);
        return s->GetName();
    };
    EXPECT_EQ(section(keys::CreditCard::Type, keys::CreditCard::IssuingBank, "B"), "B");
    EXPECT_EQ(section(keys::CreditCard::Type, keys::CreditCard::IssuingBank, "B"), "B (1)");
    EXPECT_EQ(section(keys::BankAccount::Type, keys::BankAccount::BankName, "B"), "B");
    EXPECT_EQ(section(keys::CreditCard::Type, "", ""), "New credit card");
    EXPECT_EQ(section(keys::BankAccount::Type, "", ""), "New bank account");
}

TEST_F(EntityGeneratorsTest, SecureMemos) {
    const auto db = m_dao->GetSecureMemosDatabase();
    const auto generator = m_root->GetSecureMemosGenerator();
    const auto name = [&] {
        const auto memo = db->CreateSecureMemo("", {}, {});
        generator->GenerateName(memo, nullptr);
        return memo->GetName();
    };
    EXPECT_EQ(name(), "New note");
    EXPECT_EQ(name(), "New note (1)");
    generator->SetDefaultNameProvider(boost::make_shared<MemoProvider>("P"));
    EXPECT_EQ(name(), "P");
    EXPECT_EQ(name(), "P (1)");
    generator->SetDefaultNameProvider(boost::make_shared<MemoProvider>(""));
    EXPECT_EQ(name(), "");
}

TEST_F(EntityGeneratorsTest, BookmarksAndWebAccountsAfterTheHost) {
    const auto bookmarks = m_dao->GetBookmarksDatabase();
    struct Case {
        std::string url, host;
    };
    for (const Case& c : std::vector<Case>{{"http://www.example.co.uk/path", "www.example.co.uk"},
                                          {"URL:https://shop.example.com/x", "shop.example.com"},
                                          {"url:", ""},
                                          {"", ""},
                                          {"example.org/page", "example.org"},
                                          {"mailto:someone@example.org", ""}}) {
        const auto bookmark = bookmarks->CreateBookmark("", {}, {});
        bookmark->SetUrl(c.url);
        m_root->GetBookmarksGenerator()->GenerateName(bookmark, nullptr);
        EXPECT_EQ(bookmark->GetName(), c.host) << c.url;
        EXPECT_EQ(UrlHost(c.url), c.host) << c.url;
    }

    const auto accounts = m_dao->GetAccountsDatabase();
    const auto web = [&](const std::string& url) {
        const auto account = accounts->CreateWebAccount("", {}, {});
        account->SetUrl(url);
        m_root->GetAccountsGenerator()->GenerateName(account, nullptr);
        return account;
    };
    const auto shop = web("https://www.my-shop_online.example.com/");
    EXPECT_EQ(shop->GetName(), "My Shop Online");
    EXPECT_EQ(shop->GetComment(), "www.my-shop_online.example.com");
    EXPECT_EQ(web("https://www.my-shop_online.example.com/b")->GetName(), "My Shop Online (1)");
    EXPECT_EQ(web("https://mail.example.com")->GetName(), "Mail");
    EXPECT_EQ(web("http://localhost:8080/")->GetName(), "Localhost");
    EXPECT_EQ(web("mailto:a@b.c")->GetName(), "New web account");
    // A URL the parser refuses leaves both fields as they are.
    const auto refused = web("http://");
    EXPECT_EQ(refused->GetName(), "");
    EXPECT_EQ(refused->GetComment(), "");
}

TEST_F(EntityGeneratorsTest, ApplicationAccountsAfterTheFileName) {
    const auto accounts = m_dao->GetAccountsDatabase();
    const auto app = [&](const std::string& path, const std::string& hardware) {
        const auto account = accounts->CreateAppAccount("", {}, {});
        account->SetPath(path);
        account->SetHardwareId(hardware);
        account->Flush();
        m_root->GetAccountsGenerator()->GenerateName(account, nullptr);
        return account->GetName();
    };
    struct Case {
        std::string path, expected;
    };
    for (const Case& c : std::vector<Case>{{"/Applications/text_edit-pro.app", "Text Edit Pro"},
                                          {"C:\\Windows\\calc.exe", "Calc"},
                                          {"/usr/bin/vim", "Vim"},
                                          {"/home/u/.profile", ".profile"},
                                          {"/tmp/archive.tar.gz", "Archive.tar"},
                                          {"/usr/bin/", "New app account"}})
        EXPECT_EQ(app(c.path, "device " + c.path), c.expected) << c.path;
    EXPECT_EQ(app("/opt/tool", "one"), "Tool");
    EXPECT_EQ(app("/opt/tool", "one"), "Tool (1)");
    EXPECT_EQ(app("/opt/tool", "two"), "Tool");
}

}  // namespace
