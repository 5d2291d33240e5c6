#include "dao/dao_migration_manager.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>

#include "bl/entity/field_type_keys.h"
#include "dao/column_text.h"
#include "dao/dao_exceptions.h"
#include "dao/database_impl.h"
#include "dao/iaddresses_database.h"
#include "dao/ibank_cards_database.h"
#include "dao/iidentities_database.h"
#include "dao/notification_center.h"
#include "dao/vault_schema.h"
#include "dao_test_support.h"
#include "vault_test_support.h"

namespace {

using vlt::dao::Guid;
using vlt::dao::IDao;
namespace Identity = vlt::dao::IdentityTemplate::Identity;
namespace CreditCard = vlt::dao::IdentityTemplate::CreditCard;
namespace BankAccount = vlt::dao::IdentityTemplate::BankAccount;
namespace Address = vlt::dao::AddressTemplate;
namespace BankCard = vlt::dao::BankCardTemplate;

using Fields = std::map<std::string, std::string>;      // type -> value
using Owners = std::map<std::string, std::vector<Fields>>;  // owner name -> fields of each owner

Guid MakeGuid(unsigned char last) {
    Guid guid{};
    guid.data[0] = 0x10;
    guid.data[15] = last;
    return guid;
}

// The owners (addresses or bank cards) of the given GUIDs by name, with the live fields of
// each; every owner is expected in the root group.
template <typename GetOwner, typename GetRecord>
Owners ReadOwners(const std::vector<Guid>& guids, GetOwner getOwner, GetRecord getRecord, const Guid& root) {
    Owners owners;
    for (const Guid& guid : guids) {
        const auto owner = getOwner(guid);
        EXPECT_EQ(owner->GetParentGroup(), root);
        Fields fields;
        for (const Guid& record : owner->GetRecords(true)) {
            const auto entry = getRecord(record);
            fields[entry->GetType()] = entry->GetValue();
        }
        owners[owner->GetName()].push_back(fields);
    }
    return owners;
}

// Throws when the bank card of the given ordinal is added (an immediate subscriber hears it
// inside the transaction).
class FailingBankCardSink : public vlt::dao::IEvents<vlt::dao::IBankCard> {
public:
    explicit FailingBankCardSink(int failAt) : m_failAt(failAt) {}
    void OnAdded(boost::shared_ptr<vlt::dao::IBankCard>) override {
        if (++m_added == m_failAt) throw std::runtime_error("bank card refused");
    }
    void OnChanged(boost::shared_ptr<vlt::dao::IBankCard>) override {}
    void OnDeleted(boost::shared_ptr<vlt::dao::IBankCard>) override {}

private:
    int m_failAt;
    int m_added = 0;
};

// A vault with identity sections, made through the caller's data-access object.
class DaoMigration : public ::testing::Test {
protected:
    void SetUp() override {
        m_dao = dao_test::OpenDao(m_folder.File("vault.db"), "pw");
        m_identities = m_dao->GetIdentitiesDatabase();
    }

    vlt::dao::DatabaseImpl& Impl() const { return *boost::dynamic_pointer_cast<vlt::dao::DatabaseImpl>(m_dao); }
    vlt::dao::Database& Connection() const { return *Impl().GetConnection(); }

    Guid Section(const std::string& type, const std::string& name, const Fields& fields, const Guid& guid = Guid{}) {
        if (m_identity.is_nil()) m_identity = m_identities->CreateIdentity("Alice", Guid{})->GetGuid();
        const Guid section = m_identities->CreateIdentitySection(type, name, m_identity, guid)->GetGuid();
        for (const auto& [fieldType, value] : fields) {
            m_identities->CreateIdentityRecord(fieldType, value, section, Guid{});
        }
        return section;
    }

    void MarkDeleted(const Guid& section) {
        const auto entry = m_identities->GetIdentitySection(section);
        entry->SetDeleted(true);
        entry->Flush();
    }

    // The stored rows of a kind table with their entries rows, by GUID text: the kind
    // columns given, then the entries row's marks and dates.
    std::map<std::string, std::string> Rows(const std::string& table, const std::string& columns) const {
        std::map<std::string, std::string> rows;
        for (const std::string& row : vault_test::Column(
                 Connection(), "SELECT t.guid || '|' || " + columns + " || '|' || e.is_deleted || '|' || "
                               "e.is_synchronized || '|' || e.date_modified || '|' || e.date_deleted FROM " + table +
                               " t JOIN entries e ON e.guid = t.guid")) {
            rows[row.substr(0, 36)] = row.substr(37);
        }
        return rows;
    }
    std::map<std::string, std::string> SectionRows() const {
        return Rows("identity_sections", "t.name || '|' || t.type || '|' || t.identity");
    }
    std::map<std::string, std::string> RecordRows() const {
        return Rows("identity_records", "t.type || '|' || t.value || '|' || t.identity_section");
    }

    Owners Addresses() const {
        const auto db = m_dao->GetAddressesDatabase();
        return ReadOwners(
            db->GetAllAddresses(true), [&](const Guid& guid) { return db->GetAddress(guid); },
            [&](const Guid& guid) { return db->GetAddressRecord(guid); }, vlt::dao::RootAddressGroupGuid());
    }

    Owners BankCards() const {
        const auto db = m_dao->GetBankCardsDatabase();
        return ReadOwners(
            db->GetAllBankCards(true), [&](const Guid& guid) { return db->GetBankCard(guid); },
            [&](const Guid& guid) { return db->GetBankCardRecord(guid); }, vlt::dao::RootBankCardGroupGuid());
    }

    void Migrate() { vlt::dao::CreateDaoMigrationManager(m_dao)->Migrate(7); }

    vault_test::TempFolder m_folder;
    boost::shared_ptr<IDao> m_dao;
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> m_identities;
    Guid m_identity{};
};

const Fields kPerson = {
    {Identity::Contact::Address1, "Main St 1"}, {Identity::Contact::Address2, "Flat 2"},
    {Identity::Contact::City, "Paris"},         {Identity::Contact::Country, "84"},
    {Identity::Contact::EMail, "a@b.c"},        {Identity::Contact::HomePhone, "10"},
    {Identity::Contact::MobilePhone, "11"},     {Identity::Contact::State, "IDF"},
    {Identity::Contact::Zip, "75001"},          {Identity::Person::FirstName, "Alice"},
    {Identity::Person::LastName, "Smith"},      {Identity::Person::MiddleName, "B"},
};

// kPerson as address fields, without the last name (marked deleted in the test).
const Fields kAddressButLastName = {
    {Address::Address1, "Main St 1"}, {Address::Address2, "Flat 2"}, {Address::City, "Paris"},
    {Address::Country, "84"},         {Address::EMail, "a@b.c"},     {Address::HomePhone, "10"},
    {Address::MobilePhone, "11"},     {Address::State, "IDF"},       {Address::Zip, "75001"},
    {Address::FirstName, "Alice"},    {Address::MiddleName, "B"},
};

const Fields kBankCard = {
    {BankCard::CardHolderName, "A. Smith"}, {BankCard::CardNumber, "4111111111111111"},
    {BankCard::CardType, "3"},              {BankCard::Colour, "-1"},
    {BankCard::CustomerServicePhone, "1"},  {BankCard::ExpDate, "2031-01-01 00:00:00"},
    {BankCard::InternationalServicePhone, "2"}, {BankCard::IssuingBank, "Bank"},
    {BankCard::Pin, "1234"},                {BankCard::ValidFrom, "2021-01-01 00:00:00"},
    {BankCard::ValidationCode, "987"},
};

const Fields kCard = {
    {CreditCard::CardHolderName, "A. Smith"}, {CreditCard::CardNumber, "4111111111111111"},
    {CreditCard::CardType, "3"},              {CreditCard::Colour, "-1"},
    {CreditCard::CustomerServicePhone, "1"},  {CreditCard::ExpDate, "2031-01-01 00:00:00"},
    {CreditCard::InternationalServicePhone, "2"}, {CreditCard::IssuingBank, "Bank"},
    {CreditCard::Pin, "1234"},                {CreditCard::ValidFrom, "2021-01-01 00:00:00"},
    {CreditCard::ValidationCode, "987"},
};

// Identity sections become addresses with their mapped fields (the sections stay as they
// are); credit-card sections become bank cards with every field and are marked deleted.
// Unmapped fields, bank-account sections, and sections or fields already marked deleted are
// left alone. A second run makes no second bank card, but new addresses.
TEST_F(DaoMigration, MovesIdentityAndCreditCardSections) {
    Fields home = kPerson;
    home[Identity::Person::Title] = "Dr";                 // not migrated
    home[Identity::Internet::SecurityAnswer] = "blue";    // not migrated
    home[Identity::Contact::FaxNumber] = "3";             // not migrated
    const Guid homeSection = Section(Identity::Type, "Home", home);
    const auto lastName = m_identities->GetIdentityRecord(
        m_identities->GetIdentitySection(homeSection)->GetRecordGuidByType(Identity::Person::LastName, false));
    lastName->SetDeleted(true);
    lastName->Flush();
    m_identity = Guid{};  // one data section per identity
    Section(Identity::Type, "Only a first name", {{Identity::Person::FirstName, "Bob"}});
    m_identity = Guid{};
    MarkDeleted(Section(Identity::Type, "Removed", {{Identity::Person::FirstName, "Ghost"}}));
    const Guid visa = Section(CreditCard::Type, "Visa", kCard);
    const Guid emptyCard = Section(CreditCard::Type, "No fields", {});
    const Guid removedCard = Section(CreditCard::Type, "Removed card", {{CreditCard::CardNumber, "5500"}});
    MarkDeleted(removedCard);
    Section(BankAccount::Type, "Savings", {{BankAccount::AccountNumber, "DE00"}});

    const auto recordsBefore = RecordRows();
    const auto sectionsBefore = SectionRows();
    Migrate();

    const Owners expectedAddresses = {
        {"Home", {kAddressButLastName}},
        {"Only a first name", {{{Address::FirstName, "Bob"}}}},
    };
    EXPECT_EQ(Addresses(), expectedAddresses);
    EXPECT_EQ(BankCards(), (Owners{{"Visa", {kBankCard}}}));
    // The identity records stay as they were, but those of the migrated credit card, which
    // the identities database marks deleted with their section.
    const auto recordsAfter = RecordRows();
    ASSERT_EQ(recordsAfter.size(), recordsBefore.size());
    for (const auto& [guid, row] : recordsBefore) {
        const auto record = m_identities->GetIdentityRecord(vlt::dao::StringToGuid(guid));
        if (record->GetIdentitySection() == visa) {
            EXPECT_TRUE(record->IsDeleted()) << record->GetType();
        } else {
            EXPECT_EQ(recordsAfter.at(guid), row);
        }
    }

    // Only the two live credit-card sections changed: marked deleted, not synchronized.
    const auto sectionsAfter = SectionRows();
    ASSERT_EQ(sectionsAfter.size(), sectionsBefore.size());
    for (const auto& [guid, row] : sectionsBefore) {
        if (guid == vlt::dao::GuidToString(visa) || guid == vlt::dao::GuidToString(emptyCard)) {
            const auto section = m_identities->GetIdentitySection(vlt::dao::StringToGuid(guid));
            EXPECT_TRUE(section->IsDeleted()) << section->GetName();
            EXPECT_FALSE(section->IsSynchronized()) << section->GetName();
        } else {
            EXPECT_EQ(sectionsAfter.at(guid), row);
        }
    }

    // Bank-card values are stored encrypted.
    EXPECT_TRUE(vault_test::Column(Connection(), "SELECT guid FROM bank_card_records WHERE value LIKE '%4111%' "
                                                 "OR value IN ('1234', '987', 'A. Smith')")
                    .empty());

    Migrate();
    EXPECT_EQ(BankCards(), (Owners{{"Visa", {kBankCard}}}));
    const Owners addresses = Addresses();
    EXPECT_EQ(addresses.at("Home").size(), 2u);
    EXPECT_EQ(addresses.at("Only a first name").size(), 2u);
    EXPECT_EQ(SectionRows(), sectionsAfter);
}

// A vault without sections of the two types: the migration changes nothing.
TEST_F(DaoMigration, VaultWithoutSuchSectionsStaysAsItIs) {
    Section(BankAccount::Type, "Savings", {{BankAccount::AccountNumber, "DE00"}});
    const auto sections = SectionRows();
    const auto records = RecordRows();
    Migrate();
    EXPECT_TRUE(Addresses().empty());
    EXPECT_TRUE(BankCards().empty());
    EXPECT_EQ(SectionRows(), sections);
    EXPECT_EQ(RecordRows(), records);
}

// A failure while the third bank card is made rolls back everything of the run: the
// addresses, the first two bank cards and their sections' deletion marks.
TEST_F(DaoMigration, FailureRollsBackTheWholeRun) {
    Section(Identity::Type, "Home", {{Identity::Person::FirstName, "Alice"}});
    for (unsigned char i = 1; i <= 3; ++i) {
        Section(CreditCard::Type, "Card " + std::to_string(i), {{CreditCard::CardNumber, "4111"}}, MakeGuid(i));
    }
    const auto sections = SectionRows();
    FailingBankCardSink sink(3);
    const auto& list = Impl().GetNotificationCenter()->List<vlt::dao::NotificationCenter::kBankCards>();
    list->Subscribe(&sink, nullptr, true);
    EXPECT_THROW(Migrate(), std::runtime_error);
    list->Unsubscribe(&sink, nullptr, true);

    EXPECT_TRUE(Addresses().empty());
    EXPECT_TRUE(BankCards().empty());
    EXPECT_EQ(SectionRows(), sections);

    Migrate();  // the vault is usable and not left in a transaction
    EXPECT_EQ(BankCards().size(), 3u);
}

// The manager's second connection is refused while the vault is locked; a manager made
// before fails to write while another connection holds the lock, and leaves nothing.
TEST_F(DaoMigration, LockedVaultRefusesTheMigration) {
    Section(CreditCard::Type, "Visa", {{CreditCard::CardNumber, "4111"}});
    const auto sections = SectionRows();
    const boost::shared_ptr<vlt::dao::IDaoMigrationManager> manager = vlt::dao::CreateDaoMigrationManager(m_dao);
    ASSERT_TRUE(m_dao->TryLock());
    EXPECT_THROW(vlt::dao::CreateDaoMigrationManager(m_dao), vlt::dao::DaoExclusiveLockException);
    EXPECT_THROW(manager->Migrate(0), vlt::dao::DaoExclusiveLockException);
    EXPECT_TRUE(m_dao->Unlock());
    EXPECT_TRUE(BankCards().empty());
    EXPECT_EQ(SectionRows(), sections);
    manager->Migrate(0);
    EXPECT_EQ(BankCards().size(), 1u);
}

}  // namespace
