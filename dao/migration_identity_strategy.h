#pragma once

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "dao/idao.h"
#include "dao/migration_strategy.h"

namespace vlt::dao {

// Moves the data of identity sections into the record kinds that took them over:
//   - every live "Identity_Identity" section with at least one live mapped field gives one
//     address, named after the section, in the root address group, with one address record
//     per such field (IdentityToAddressFields); the section is left as it is;
//   - every live "Identity_CreditCard" section gives in the same way one bank card in the
//     root bank-card group (CreditCardToBankCardFields), and is then marked deleted and
//     stored, whether or not a bank card was made for it.
// Sections and records marked deleted are not migrated: they are removed data, and a
// credit-card section migrated once is marked deleted, so a second run makes no second bank
// card of it. The "Identity_Identity" sections stay live, so every run makes new addresses
// of them. Fields are visited in the order of the maps' keys. The version is not used.
class MigrationIdentityStrategy final : public BasicMigrationStrategy {
public:
    using FieldMap = std::map<std::string, std::string>;

    explicit MigrationIdentityStrategy(boost::shared_ptr<IDao> dao);

    void Migrate(int version) override;

    // Identity field-type key -> address field-type key (12 pairs).
    static const FieldMap& IdentityToAddressFields();
    // Credit-card field-type key -> bank-card field-type key (11 pairs, every credit-card
    // field).
    static const FieldMap& CreditCardToBankCardFields();

private:
    void MigrateAddresses();
    void MigrateBankCards();
};

}  // namespace vlt::dao
