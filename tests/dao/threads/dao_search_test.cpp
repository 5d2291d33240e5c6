// The record search over a vault: which kinds are walked and on which fields, the options,
// the categories and the order of the hits.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/entity/field_type_keys.h"
#include "dao/dao_exceptions.h"
#include "dao/iaccounts_database.h"
#include "dao/iaddresses_database.h"
#include "dao/iapp_account.h"
#include "dao/ibank_cards_database.h"
#include "dao/ibookmarks_database.h"
#include "dao/idao.h"
#include "dao/idao_search.h"
#include "dao/iidentities_database.h"
#include "dao/ilogin.h"
#include "dao/isecure_memos_database.h"
#include "dao/itransaction.h"
#include "dao/iweb_account.h"
#include "../dao_test_support.h"
#include "search_test_support.h"

namespace vlt::dao {
namespace {

using Lines = std::vector<std::string>;

constexpr std::uint32_t kAll = 0x3F;
constexpr std::uint32_t kCase = SearchOptions::CaseInsensitive;
constexpr std::uint32_t kWhole = SearchOptions::WholeValue;
constexpr std::uint32_t kSecrets = SearchOptions::IncludeSecrets;
constexpr std::uint32_t kSkipDeleted = SearchOptions::SkipDeleted;
constexpr std::uint32_t kSkipPaths = SearchOptions::SkipApplicationPaths;

const char* const kTypeNames[] = {
    "WebAccount",      "AppAccount", "WebAccountGroup", "AppAccountGroup", "Login",        "Bookmark",
    "BookmarkGroup",   "SecureMemo", "SecureMemoGroup", "IdentityRecord",  "IdentitySection", "Identity",
    "Address",         "AddressRecord", "AddressGroup", "BankCard",        "BankCardRecord",  "BankCardGroup",
};

// A vault holding one entry of every kind (all with "qq" in their first tested field) and
// a few more for the options; every entry gets a GUID above the previous one, so that the
// listings give them in the order they were made.
class DaoSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dao = dao_test::OpenDao(m_folder.File("vault.db"), "search");
        const auto transaction = m_dao->CreateTransaction();
        transaction->Begin();
        Fill();
        transaction->Commit();
    }

    // The hits of one search as "<type> <label>", after the operation completed; the
    // listener must have heard the same hits in the same order, and the end once.
    Lines Search(const std::string& text, std::uint32_t options, std::uint32_t categories = kAll) {
        const auto search = CreateDaoSearch(m_dao);
        search_test::Listener listener([this](const IDatabaseEntry& entry) { return LabelOf(entry); });
        const auto operation = search->Search(text, options, categories, &listener);
        const std::vector<SearchResult> hits = operation->GetResults();
        EXPECT_TRUE(operation->IsCompleted());
        Lines lines;
        Lines heard;
        for (const SearchResult& hit : hits) {
            lines.push_back(std::string(kTypeNames[hit.type]) + " " + LabelOf(*hit.entry));
            heard.push_back(std::to_string(hit.type) + " " + LabelOf(*hit.entry));
        }
        EXPECT_EQ(listener.Found(), heard);
        EXPECT_EQ(listener.Finished(), 1);
        return lines;
    }

    std::string LabelOf(const IDatabaseEntry& entry) const {
        const auto found = m_labels.find(entry.GetGuid());
        return found == m_labels.end() ? "?" : found->second;
    }

    Guid Next(const std::string& label) {
        Guid guid{};
        guid.data[0] = 0x10;
        guid.data[15] = static_cast<std::uint8_t>(++m_made);
        m_labels[guid] = label;
        return guid;
    }

    void Fill() {
        IAccountsDatabase& accounts = *m_dao->GetAccountsDatabase();
        const auto web = accounts.CreateWebAccount("alpha web qq", Guid(), Next("alpha"));
        web->SetUrl("https://bravo.example/alpha");
        web->Flush();
        accounts.CreateWebAccountGroup(Guid(), "charlie qq", Next("charlie"));
        const auto app = accounts.CreateAppAccount("delta app qq", Guid(), Next("delta"));
        app->SetPath("/opt/echo/delta");
        app->Flush();
        accounts.CreateAppAccountGroup(Guid(), "foxtrot qq", Next("foxtrot"));
        const auto login = accounts.CreateLogin("golf qq", Next("golf"));
        login->SetPassword("hotel");
        login->Flush();

        IBookmarksDatabase& bookmarks = *m_dao->GetBookmarksDatabase();
        const auto bookmark = bookmarks.CreateBookmark("india qq", Guid(), Next("india"));
        bookmark->SetUrl("https://juliet.example/");
        bookmark->Flush();
        bookmarks.CreateBookmarkGroup(Guid(), "kilo qq", Next("kilo"));
        bookmarks.CreateBookmark("ZEBRA", Guid(), Next("ZEBRA"));
        bookmarks.CreateBookmark("zebra", Guid(), Next("zebra"));
        const auto ghost = bookmarks.CreateBookmark("ghost", Guid(), Next("ghost"));
        ghost->SetDeleted(true);
        ghost->Flush();

        ISecureMemosDatabase& memos = *m_dao->GetSecureMemosDatabase();
        const auto memo = memos.CreateSecureMemo("lima qq", Guid(), Next("lima"));
        memo->SetContent("mike");
        memo->Flush();
        memos.CreateSecureMemoGroup(Guid(), "november qq", Next("november"));

        IIdentitiesDatabase& identities = *m_dao->GetIdentitiesDatabase();
        const Guid identity = Next("oscar");
        identities.CreateIdentity("oscar qq", identity);
        const Guid section = Next("papa");
        identities.CreateIdentitySection(IdentityTemplate::CreditCard::Type, "papa qq", identity, section);
        identities.CreateIdentityRecord(IdentityTemplate::Identity::Person::FirstName, "quebec qq", section,
                                        Next("quebec"));
        identities.CreateIdentityRecord(IdentityTemplate::Identity::Internet::SecurityAnswer, "romeo qq", section,
                                        Next("romeo"));
        // Kept encrypted, but not one of the types that a search leaves out.
        identities.CreateIdentityRecord(IdentityTemplate::CreditCard::CardType, "sierra qq", section,
                                        Next("sierra"));

        IAddressesDatabase& addresses = *m_dao->GetAddressesDatabase();
        const Guid address = Next("tango");
        addresses.CreateAddress("tango qq", Guid(), address);
        addresses.CreateAddressRecord(AddressTemplate::City, "uniform qq", address, Next("uniform"));
        addresses.CreateAddressGroup(Guid(), "victor qq", Next("victor"));
        addresses.CreateAddressGroup(Guid(), "Mail", Next("Mail"));
        addresses.CreateAddressGroup(Guid(), "Mailbox", Next("Mailbox"));

        IBankCardsDatabase& cards = *m_dao->GetBankCardsDatabase();
        const Guid card = Next("whiskey");
        cards.AddBankCard("whiskey qq", Guid(), card);
        cards.AddBankCardRecord(BankCardTemplate::CardHolderName, "xray qq", card, Next("xray"));
        cards.AddBankCardRecord(BankCardTemplate::Pin, "yankee qq", card, Next("yankee"));
        cards.AddGroup(Guid(), "zulu qq", Next("zulu"));
    }

    vault_test::TempFolder m_folder;
    boost::shared_ptr<IDao> m_dao;
    std::map<Guid, std::string> m_labels;
    int m_made = 0;
};

// Every list of every category in the walk's order, one hit per entry.
const Lines kEveryKind = {
    "WebAccount alpha",     "WebAccountGroup charlie", "AppAccount delta",     "AppAccountGroup foxtrot",
    "Login golf",           "Bookmark india",          "BookmarkGroup kilo",   "SecureMemo lima",
    "SecureMemoGroup november", "Identity oscar",      "IdentitySection papa", "IdentityRecord quebec",
    "IdentityRecord sierra", "Address tango",          "AddressRecord uniform", "AddressGroup victor",
    "BankCard whiskey",     "BankCardRecord xray",     "BankCardGroup zulu",
};

TEST_F(DaoSearchTest, EveryKindInTheWalksOrder) {
    EXPECT_EQ(Search("qq", 0), kEveryKind);
    // The secret record types come in at their place in their listing.
    Lines withSecrets = kEveryKind;
    withSecrets.insert(withSecrets.begin() + 12, "IdentityRecord romeo");
    withSecrets.insert(withSecrets.begin() + 19, "BankCardRecord yankee");
    EXPECT_EQ(Search("qq", kSecrets), withSecrets);
}

struct FieldCase {
    const char* text;
    std::uint32_t options;
    Lines hits;
};

// The second field of each kind that has one, the secrets and the options.
TEST_F(DaoSearchTest, FieldsAndOptions) {
    const FieldCase cases[] = {
        // A web account whose name and URL both hold the text is one hit.
        {"alpha", 0, {"WebAccount alpha"}},
        {"bravo", 0, {"WebAccount alpha"}},
        {"bravo", kSkipPaths, {"WebAccount alpha"}},
        {"echo", 0, {"AppAccount delta"}},
        {"echo", kSkipPaths, {}},
        {"delta", kSkipPaths, {"AppAccount delta"}},
        // A login's password only with the secrets; its user name always.
        {"hotel", 0, {}},
        {"hotel", kSecrets, {"Login golf"}},
        {"golf", 0, {"Login golf"}},
        {"juliet", 0, {"Bookmark india"}},
        // A memo's content is tested without the secrets option.
        {"mike", 0, {"SecureMemo lima"}},
        {"romeo", 0, {}},
        {"romeo", kSecrets, {"IdentityRecord romeo"}},
        {"sierra", 0, {"IdentityRecord sierra"}},
        {"yankee", 0, {}},
        {"yankee", kSecrets, {"BankCardRecord yankee"}},
        {"uniform", 0, {"AddressRecord uniform"}},
        // Case: capitals find capitals only, unless case-insensitive.
        {"ZEBRA", 0, {"Bookmark ZEBRA"}},
        {"ZEBRA", kCase, {"Bookmark ZEBRA", "Bookmark zebra"}},
        {"ALPHA WEB", 0, {}},
        {"ALPHA WEB", kCase, {"WebAccount alpha"}},
        // Whole value: the text must be the whole field.
        {"MAIL", kCase, {"AddressGroup Mail", "AddressGroup Mailbox"}},
        {"MAIL", kCase | kWhole, {"AddressGroup Mail"}},
        {"Mail", kWhole, {"AddressGroup Mail"}},
        {"MAIL", kWhole, {}},
        // Entries marked deleted are searched unless SkipDeleted.
        {"ghost", 0, {"Bookmark ghost"}},
        {"ghost", kSkipDeleted, {}},
        {"qq", kSkipDeleted, kEveryKind},
        // An empty text finds nothing.
        {"", 0, {}},
        {"", kCase | kSecrets, {}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "', options " + std::to_string(c.options));
        EXPECT_EQ(Search(c.text, c.options), c.hits);
    }
}

// Each category alone gives its own part of the full list; other bits change nothing.
TEST_F(DaoSearchTest, Categories) {
    const std::map<std::string, std::uint32_t> categoryOf = {
        {"WebAccount", SearchCategories::Accounts},        {"WebAccountGroup", SearchCategories::Accounts},
        {"AppAccount", SearchCategories::Accounts},        {"AppAccountGroup", SearchCategories::Accounts},
        {"Login", SearchCategories::Accounts},             {"Bookmark", SearchCategories::Bookmarks},
        {"BookmarkGroup", SearchCategories::Bookmarks},    {"SecureMemo", SearchCategories::SecureMemos},
        {"SecureMemoGroup", SearchCategories::SecureMemos}, {"Identity", SearchCategories::Identities},
        {"IdentitySection", SearchCategories::Identities}, {"IdentityRecord", SearchCategories::Identities},
        {"Address", SearchCategories::Addresses},          {"AddressRecord", SearchCategories::Addresses},
        {"AddressGroup", SearchCategories::Addresses},     {"BankCard", SearchCategories::BankCards},
        {"BankCardRecord", SearchCategories::BankCards},   {"BankCardGroup", SearchCategories::BankCards},
    };
    for (const std::uint32_t categories : {0x01u, 0x02u, 0x04u, 0x08u, 0x10u, 0x20u, 0x05u, 0x28u}) {
        SCOPED_TRACE("categories " + std::to_string(categories));
        Lines expected;
        for (const std::string& hit : kEveryKind) {
            if (categoryOf.at(hit.substr(0, hit.find(' '))) & categories) expected.push_back(hit);
        }
        EXPECT_EQ(Search("qq", 0, categories), expected);
        EXPECT_EQ(Search("qq", 0, categories | 0xFFFFFFC0u), expected);
    }
    EXPECT_EQ(Search("qq", 0, 0), Lines{});
    EXPECT_EQ(Search("qq", 0, 0x40), Lines{});
}

// The search reads through a connection of its own, made when the search object is made;
// that is refused while the vault's exclusive lock is held.
TEST_F(DaoSearchTest, NoSearchObjectWhileTheVaultIsLocked) {
    ASSERT_TRUE(m_dao->TryLock());
    EXPECT_THROW(CreateDaoSearch(m_dao), DaoExclusiveLockException);
    m_dao->Unlock();
    EXPECT_NO_THROW(CreateDaoSearch(m_dao));
    EXPECT_THROW(CreateDaoSearch(nullptr), std::logic_error);
}

// An entry that a listing named but that is gone by the time it is loaded is passed over.
TEST_F(DaoSearchTest, AnEntryRemovedDuringTheWalkIsPassedOver) {
    IBookmarksDatabase& bookmarks = *m_dao->GetBookmarksDatabase();
    const auto first = bookmarks.CreateBookmark("first mover", Guid(), Next("first"));
    const auto second = bookmarks.CreateBookmark("second mover", Guid(), Next("second"));
    const auto third = bookmarks.CreateBookmark("third mover", Guid(), Next("third"));

    const auto search = CreateDaoSearch(m_dao);
    search_test::Listener listener([this](const IDatabaseEntry& entry) { return LabelOf(entry); }, true);
    const auto operation = search->Search("mover", 0, SearchCategories::Bookmarks, &listener);
    // The bookmarks are listed before the first is tested; the second goes meanwhile.
    listener.WaitFirstHit();
    second->Delete();
    listener.release.Open();
    std::vector<std::string> labels;
    for (const SearchResult& hit : operation->GetResults()) labels.push_back(LabelOf(*hit.entry));
    EXPECT_EQ(labels, (Lines{"first", "third"}));
}

}  // namespace
}  // namespace vlt::dao
