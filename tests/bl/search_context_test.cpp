// The search context as its clients reach it through the database context, over a vault
// file: one text over every kind of record, identities assembled from the hits on them,
// their sections and the sections' fields, and the answers when nothing (or nothing that a
// selection holds) is found.
#include "bl/search_context_impl.h"

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "bl/guid_conversion.h"
#include "dao/iaccounts_database.h"
#include "dao/ibookmarks_database.h"
#include "dao/iidentities_database.h"
#include "dao/isecure_memos_database.h"
#include "dao/ilogin.h"
#include "dao/vault_schema.h"
#include "database_context_fixture.h"
#include "oxa/rtl/text_conversion.h"

namespace {

namespace entity = vlt::bl::entity;
using bl_test::Utf16;
using vlt::bl::IDatabaseContext;
using vlt::bl::helpers::ToEntityGuid;

template <class List>
std::vector<oxa::string16_t> NamesOf(const List& list) {
    std::vector<oxa::string16_t> names;
    for (const auto& element : list) names.push_back(element.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<oxa::string16_t> Texts(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    std::vector<oxa::string16_t> converted;
    for (const auto& text : texts) converted.push_back(Utf16(text));
    return converted;
}

std::size_t Size(const entity::Selection& s) {
    return s.memos.size() + s.memoGroups.size() + s.webAccounts.size() + s.appAccounts.size() +
           s.webAccountGroups.size() + s.appAccountGroups.size() + s.logins.size() + s.identities.size();
}

class SearchContext : public bl_test::DatabaseContextFixture {
protected:
    void SetUp() override {
        DatabaseContextFixture::SetUp();
        search = Get(&IDatabaseContext::GetSearchContext);
    }

    // A selection that a search must replace or leave alone.
    static entity::Selection Stale() {
        entity::Selection selection;
        selection.memos.emplace_back().name = Utf16("stale");
        selection.logins.emplace_back().login = Utf16("stale");
        return selection;
    }

    oxa::objptr_t<vlt::bl::ISearchContext> search;
};

// Entries written straight into the vault.
boost::shared_ptr<vlt::dao::ISecureMemo> StoreMemo(const bl_test::DaoPtr& dao, const std::string& name,
                                                  const std::string& content) {
    const auto memo =
        dao->GetSecureMemosDatabase()->CreateSecureMemo(name, vlt::dao::RootSecureMemoGroupGuid(), vlt::dao::Guid{});
    memo->SetContent(content);
    memo->Flush();
    return memo;
}

vlt::dao::Guid StoreSection(const bl_test::DaoPtr& dao, const vlt::dao::Guid& identity, const std::string& type,
                            const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields) {
    const auto database = dao->GetIdentitiesDatabase();
    const vlt::dao::Guid section = database->CreateIdentitySection(type, name, identity, {})->GetGuid();
    for (const auto& [key, value] : fields) database->CreateIdentityRecord(key, value, section, {});
    return section;
}

// One text, any case, over memos (name and content), memo groups, web and application
// accounts, account groups and logins; removed entries, login passwords and bookmarks are
// not part of the selection.
TEST_F(SearchContext, ATextFindsEveryKindThatASelectionHolds) {
    vlt::dao::Guid group;
    OnVault([&](const bl_test::DaoPtr& dao) {
        StoreMemo(dao, "Zebra notes", "nothing");
        StoreMemo(dao, "Shopping", "bread, ZEBRA cake");
        StoreMemo(dao, "Horse", "nothing");
        const auto removed = StoreMemo(dao, "zebra removed", "");
        removed->SetDeleted(true);
        removed->Flush();
        group = dao->GetSecureMemosDatabase()
                    ->CreateSecureMemoGroup(vlt::dao::RootSecureMemoGroupGuid(), "zebra group", {})
                    ->GetGuid();
        const auto accounts = dao->GetAccountsDatabase();
        accounts->CreateWebAccount("zebra shop", vlt::dao::RootWebAccountGroupGuid(), {});
        accounts->CreateAppAccount("Zebra player", vlt::dao::RootAppAccountGroupGuid(), {});
        accounts->CreateWebAccountGroup(vlt::dao::RootWebAccountGroupGuid(), "web zebras", {});
        accounts->CreateAppAccountGroup(vlt::dao::RootAppAccountGroupGuid(), "app zebras", {});
        accounts->CreateLogin("zebra_user", {});
        const auto secretive = accounts->CreateLogin("alice", {});
        secretive->SetPassword("zebra-password");
        secretive->Flush();
        dao->GetBookmarksDatabase()->CreateBookmark("zebra bookmark", vlt::dao::RootBookmarkGroupGuid(), {});
    });

    entity::Selection selection = Stale();
    ASSERT_EQ(search->Select(Utf16("zEbRa"), selection), 0);
    EXPECT_EQ(NamesOf(selection.memos), Texts({"Zebra notes", "Shopping"}));
    ASSERT_EQ(selection.memoGroups.size(), 1u);
    EXPECT_EQ(selection.memoGroups[0].guid, ToEntityGuid(group));
    EXPECT_EQ(selection.memoGroups[0].name, Utf16("zebra group"));
    EXPECT_EQ(NamesOf(selection.webAccounts), Texts({"zebra shop"}));
    EXPECT_EQ(NamesOf(selection.appAccounts), Texts({"Zebra player"}));
    EXPECT_EQ(NamesOf(selection.webAccountGroups), Texts({"web zebras"}));
    EXPECT_EQ(NamesOf(selection.appAccountGroups), Texts({"app zebras"}));
    ASSERT_EQ(selection.logins.size(), 1u);
    EXPECT_EQ(selection.logins[0].login, Utf16("zebra_user"));
    EXPECT_TRUE(selection.identities.empty());
    // Memos come whole, as the memo context gives them.
    for (const auto& memo : selection.memos) {
        if (memo.name == Utf16("Shopping")) {
            EXPECT_EQ(memo.content, Utf16("bread, ZEBRA cake"));
        }
    }
}

// Hits on an identity, its sections and its fields merge into one element per identity,
// holding only what was hit; the secret fields are not searched.
TEST_F(SearchContext, IdentitiesAreAssembledFromTheirHits) {
    namespace keys = vlt::dao::IdentityTemplate;
    vlt::dao::Guid jane, john, card, data, account;
    OnVault([&](const bl_test::DaoPtr& dao) {
        const auto database = dao->GetIdentitiesDatabase();
        const auto first = database->CreateIdentity("Jane Quagga", {});
        first->SetActive(true);
        first->Flush();
        jane = first->GetGuid();
        card = StoreSection(dao, jane, keys::CreditCard::Type, "Visa",
                            {{keys::CreditCard::CardHolderName, "J. QUAGGA"},
                             {keys::CreditCard::IssuingBank, "First Quagga Bank"},
                             {keys::CreditCard::CardNumber, "quagga-number"}});
        StoreSection(dao, jane, keys::CreditCard::Type, "Amex", {{keys::CreditCard::Pin, "quagga-pin"}});

        john = database->CreateIdentity("John", {})->GetGuid();
        data = StoreSection(dao, john, keys::Identity::Type, "",
                            {{keys::Identity::Person::FirstName, "Quaggan"},
                             {keys::Identity::Person::LastName, "Smith"}});
        account = StoreSection(dao, john, keys::BankAccount::Type, "Quagga savings",
                               {{keys::BankAccount::BankName, "Other Bank"}});
        database->CreateIdentity("Nobody", {});
    });

    entity::Selection selection;
    ASSERT_EQ(search->Select(Utf16("quagga"), selection), 0);
    ASSERT_EQ(selection.identities.size(), 2u);
    const auto byGuid = [&](const oxa::guid_t& guid) -> const entity::Identity& {
        for (const auto& identity : selection.identities) {
            if (identity.guid == guid) return identity;
        }
        ADD_FAILURE() << "identity not selected";
        return selection.identities[0];
    };

    const entity::Identity& first = byGuid(ToEntityGuid(jane));
    EXPECT_EQ(first.name, Utf16("Jane Quagga"));
    EXPECT_TRUE(first.isActive);
    EXPECT_FALSE(first.data.has_value());
    EXPECT_TRUE(first.bankAccounts.empty());
    ASSERT_EQ(first.creditCards.size(), 1u);
    const entity::CreditCardSectionEntity& foundCard = first.creditCards[0];
    EXPECT_EQ(foundCard.guid, ToEntityGuid(card));
    EXPECT_EQ(foundCard.identityGuid, ToEntityGuid(jane));
    EXPECT_EQ(foundCard.name, Utf16("Visa"));
    EXPECT_EQ(foundCard.cardHolderName, oxa::optional_t<oxa::string16_t>(Utf16("J. QUAGGA")));
    EXPECT_EQ(foundCard.issuingBank, oxa::optional_t<oxa::string16_t>(Utf16("First Quagga Bank")));
    EXPECT_FALSE(foundCard.cardNumber.has_value());

    const entity::Identity& second = byGuid(ToEntityGuid(john));
    EXPECT_EQ(second.name, Utf16("John"));
    ASSERT_TRUE(second.data.has_value());
    EXPECT_EQ(second.data->guid, ToEntityGuid(data));
    EXPECT_EQ(second.data->identityGuid, ToEntityGuid(john));
    EXPECT_EQ(second.data->person.firstName, oxa::optional_t<oxa::string16_t>(Utf16("Quaggan")));
    EXPECT_FALSE(second.data->person.lastName.has_value());
    ASSERT_EQ(second.bankAccounts.size(), 1u);
    EXPECT_EQ(second.bankAccounts[0].guid, ToEntityGuid(account));
    EXPECT_EQ(second.bankAccounts[0].identityGuid, ToEntityGuid(john));
    EXPECT_EQ(second.bankAccounts[0].name, Utf16("Quagga savings"));
    EXPECT_FALSE(second.bankAccounts[0].bankName.has_value());
    EXPECT_TRUE(second.creditCards.empty());
}

// What the search answers when it has nothing to give: an empty text (the selection left
// alone), no match (the selection emptied), only kinds a selection does not hold, a locked
// vault. Inside a transaction it searches the transaction's working copy.
TEST_F(SearchContext, AnswersWithoutAnythingToSelect) {
    OnVault([&](const bl_test::DaoPtr& dao) {
        dao->GetBookmarksDatabase()->CreateBookmark("okapi bookmark", vlt::dao::RootBookmarkGroupGuid(), {});
    });
    m_locator.tracer.Clear();
    entity::Selection selection = Stale();
    EXPECT_EQ(search->Select(oxa::string16_t(), selection), oxa::eNotFound);
    EXPECT_EQ(Size(selection), 2u);
    EXPECT_EQ(search->Select(Utf16("no such text"), selection), oxa::eNotFound);
    EXPECT_EQ(Size(selection), 0u);
    selection = Stale();
    EXPECT_EQ(search->Select(Utf16("okapi"), selection), 0);
    EXPECT_EQ(Size(selection), 0u);
    // The bookmark is traced as a kind a selection does not hold; the searched texts are
    // never traced, the number of hits is.
    EXPECT_EQ(m_locator.tracer.Count("Unsupported object of type 5"), 1);
    EXPECT_EQ(m_locator.tracer.Count("1 items matched"), 1);
    EXPECT_EQ(m_locator.tracer.Count("okapi"), 0);
    EXPECT_EQ(m_locator.tracer.Count("no such text"), 0);

    // Inside a transaction the working copy is searched.
    const auto memos = Get(&IDatabaseContext::GetSecureMemoContext);
    Begin();
    entity::SecureMemoEntity memo;
    memo.name = Utf16("okapi memo");
    ASSERT_EQ(memos->AddSecureMemo(memo), 0);
    ASSERT_EQ(search->Select(Utf16("okapi"), selection), 0);
    EXPECT_EQ(NamesOf(selection.memos), Texts({"okapi memo"}));
    Rollback();
    ASSERT_EQ(search->Select(Utf16("okapi"), selection), 0);
    EXPECT_TRUE(selection.memos.empty());

    Lock();
    selection = Stale();
    EXPECT_EQ(search->Select(Utf16("okapi"), selection), oxa::eInvalidState);
    EXPECT_EQ(Size(selection), 2u);
}

}  // namespace
