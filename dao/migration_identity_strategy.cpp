#include "dao/migration_identity_strategy.h"

#include <string>
#include <utility>
#include <vector>

#include <openssl/crypto.h>

#include "bl/entity/field_type_keys.h"
#include "dao/iaddress.h"
#include "dao/iaddresses_database.h"
#include "dao/ibank_card.h"
#include "dao/ibank_cards_database.h"
#include "dao/iidentities_database.h"
#include "dao/vault_schema.h"

namespace vlt::dao {

namespace {

namespace Identity = IdentityTemplate::Identity;
namespace CreditCard = IdentityTemplate::CreditCard;

// Deleted sections and records are removed data: they are neither listed nor copied.
constexpr bool kExcludeDeleted = true;

// Wipes a text that holds a field value in plain text (a card number, a PIN) when it goes.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& text) : m_text(text) {}
    ~WipeOnExit() { OPENSSL_cleanse(m_text.data(), m_text.size()); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& m_text;
};

// Copies the mapped fields of every listed section of sectionType onto a new owner each,
// made on the first field found (createOwner(section name) -> owner GUID; createRecord(type,
// value, owner)). With markDeleted, every listed section is then marked deleted and stored.
template <typename CreateOwner, typename CreateRecord>
void MoveSections(IIdentitiesDatabase& identities, const std::string& sectionType,
                  const MigrationIdentityStrategy::FieldMap& fields, CreateOwner createOwner,
                  CreateRecord createRecord, bool markDeleted) {
    for (const Guid& sectionGuid : identities.FindIdentitySectionGuidsByType(sectionType, kExcludeDeleted)) {
        const boost::shared_ptr<IIdentitySection> section = identities.GetIdentitySection(sectionGuid);
        if (!section) continue;
        Guid owner{};
        for (const auto& [sourceType, targetType] : fields) {
            const Guid recordGuid = section->GetRecordGuidByType(sourceType, kExcludeDeleted);
            if (recordGuid.is_nil()) continue;
            const boost::shared_ptr<IIdentityRecord> record = identities.GetIdentityRecord(recordGuid);
            if (!record) continue;
            if (owner.is_nil()) owner = createOwner(section->GetName());
            std::string value = record->GetValue();
            const WipeOnExit wipe(value);
            createRecord(targetType, value, owner);
        }
        if (markDeleted) {
            section->SetDeleted(true);
            section->Flush();
        }
    }
}

}  // namespace

MigrationIdentityStrategy::MigrationIdentityStrategy(boost::shared_ptr<IDao> dao)
    : BasicMigrationStrategy(std::move(dao)) {}

const MigrationIdentityStrategy::FieldMap& MigrationIdentityStrategy::IdentityToAddressFields() {
    static const FieldMap fields = {
        {Identity::Contact::Address1, AddressTemplate::Address1},
        {Identity::Contact::Address2, AddressTemplate::Address2},
        {Identity::Contact::City, AddressTemplate::City},
        {Identity::Contact::Country, AddressTemplate::Country},
        {Identity::Contact::EMail, AddressTemplate::EMail},
        {Identity::Contact::HomePhone, AddressTemplate::HomePhone},
        {Identity::Contact::MobilePhone, AddressTemplate::MobilePhone},
        {Identity::Contact::State, AddressTemplate::State},
        {Identity::Contact::Zip, AddressTemplate::Zip},
        {Identity::Person::FirstName, AddressTemplate::FirstName},
        {Identity::Person::LastName, AddressTemplate::LastName},
        {Identity::Person::MiddleName, AddressTemplate::MiddleName},
    };
    return fields;
}

const MigrationIdentityStrategy::FieldMap& MigrationIdentityStrategy::CreditCardToBankCardFields() {
    static const FieldMap fields = {
        {CreditCard::CardHolderName, BankCardTemplate::CardHolderName},
        {CreditCard::CardNumber, BankCardTemplate::CardNumber},
        {CreditCard::CardType, BankCardTemplate::CardType},
        {CreditCard::Colour, BankCardTemplate::Colour},
        {CreditCard::CustomerServicePhone, BankCardTemplate::CustomerServicePhone},
        {CreditCard::ExpDate, BankCardTemplate::ExpDate},
        {CreditCard::InternationalServicePhone, BankCardTemplate::InternationalServicePhone},
        {CreditCard::IssuingBank, BankCardTemplate::IssuingBank},
        {CreditCard::Pin, BankCardTemplate::Pin},
        {CreditCard::ValidFrom, BankCardTemplate::ValidFrom},
        {CreditCard::ValidationCode, BankCardTemplate::ValidationCode},
    };
    return fields;
}

void MigrationIdentityStrategy::Migrate(int /*version*/) {
    MigrateAddresses();
    MigrateBankCards();
}

void MigrationIdentityStrategy::MigrateAddresses() {
    const boost::shared_ptr<IAddressesDatabase> addresses = m_dao->GetAddressesDatabase();
    MoveSections(
        *m_dao->GetIdentitiesDatabase(), Identity::Type, IdentityToAddressFields(),
        [&](const std::string& name) { return addresses->CreateAddress(name, RootAddressGroupGuid(), Guid{})->GetGuid(); },
        [&](const std::string& type, const std::string& value, const Guid& owner) {
            addresses->CreateAddressRecord(type, value, owner, Guid{});
        },
        false);
}

void MigrationIdentityStrategy::MigrateBankCards() {
    const boost::shared_ptr<IBankCardsDatabase> bankCards = m_dao->GetBankCardsDatabase();
    MoveSections(
        *m_dao->GetIdentitiesDatabase(), CreditCard::Type, CreditCardToBankCardFields(),
        [&](const std::string& name) { return bankCards->AddBankCard(name, RootBankCardGroupGuid(), Guid{})->GetGuid(); },
        [&](const std::string& type, const std::string& value, const Guid& owner) {
            bankCards->AddBankCardRecord(type, value, owner, Guid{});
        },
        true);
}

}  // namespace vlt::dao
