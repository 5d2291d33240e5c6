#pragma once

#include "bl/entity/identity_entities.h"
#include "bl/entity/validation_entities.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl {

// An entity context that the database context hands out: the identities of the vault and
// their sections (one data section, any number of bank-account and credit-card sections).
//
// Reads (GetAll..., Get...) see the open transaction's working copy, else the vault;
// changes and validations need an open transaction of the database context and answer
// 0x8000006a without one (and every operation answers it while the vault is locked).
// Adding requires the null GUID in the entity and writes the new GUID back (0x80000046
// otherwise); updating and removing refuse the null GUID with 0x80000046. A missing entry is
// 0x8000004b for reads and updates, 0x8000004c for removals and validations. A validation
// answers 0 without findings and 1 with at least one. Remoted to the vault's clients; the
// operations' order is their number on the wire.
class IIdentityContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x6e139d35u);

    // 0x8000004b when a listed identity cannot be read; the entries before it stay.
    virtual oxa::result_t GetAllIdentities(oxa::types::vector_t<entity::IdentityEntity>& identities) = 0;
    virtual oxa::result_t GetIdentity(const oxa::guid_t& identityGuid, entity::IdentityEntity& identity) = 0;
    // The identity carries no sections: they are added afterwards, naming it.
    virtual oxa::result_t AddIdentity(entity::IdentityEntity& identity) = 0;
    virtual oxa::result_t UpdateIdentity(const entity::IdentityEntity& identity) = 0;
    // Marks the identity deleted; its sections stay as they are.
    virtual oxa::result_t RemoveIdentity(const oxa::guid_t& identityGuid) = 0;
    // 0x8000004b when no validator is available.
    virtual oxa::result_t ValidateIdentity(const oxa::guid_t& identityGuid,
                                           entity::validation::IdentityValidationResult& result) = 0;

    // 0x8000004c when the identity has no data section, 0x80000040 when it has several,
    // 0x8000004b when there is no such identity.
    virtual oxa::result_t GetDataSection(const oxa::guid_t& identityGuid, entity::DataSectionEntity& section) = 0;
    // Replaces the identity's data section, if it had one.
    virtual oxa::result_t AddDataSection(entity::DataSectionEntity& section) = 0;
    virtual oxa::result_t UpdateDataSection(const entity::DataSectionEntity& section) = 0;
    virtual oxa::result_t RemoveDataSection(const oxa::guid_t& sectionGuid) = 0;
    // 0x8000004b also when a finding names a record that has no field of the result.
    virtual oxa::result_t ValidateDataSection(const oxa::guid_t& sectionGuid,
                                              entity::validation::DataSectionValidationResult& result) = 0;

    // 0x8000004b when there is no such identity (the list untouched) or a listed section
    // cannot be read.
    virtual oxa::result_t GetAllBankAccountSections(const oxa::guid_t& identityGuid,
                                                    oxa::types::vector_t<entity::BankAccountSectionEntity>& sections) = 0;
    virtual oxa::result_t AddBankAccountSection(entity::BankAccountSectionEntity& section) = 0;
    virtual oxa::result_t UpdateBankAccountSection(const entity::BankAccountSectionEntity& section) = 0;
    virtual oxa::result_t RemoveBankAccountSection(const oxa::guid_t& sectionGuid) = 0;
    virtual oxa::result_t ValidateBankAccountSection(const oxa::guid_t& sectionGuid,
                                                     entity::validation::BankAccountSectionValidationResult& result) = 0;

    virtual oxa::result_t GetAllCreditCardSections(const oxa::guid_t& identityGuid,
                                                   oxa::types::vector_t<entity::CreditCardSectionEntity>& sections) = 0;
    virtual oxa::result_t AddCreditCardSection(entity::CreditCardSectionEntity& section) = 0;
    virtual oxa::result_t UpdateCreditCardSection(const entity::CreditCardSectionEntity& section) = 0;
    virtual oxa::result_t RemoveCreditCardSection(const oxa::guid_t& sectionGuid) = 0;
    virtual oxa::result_t ValidateCreditCardSection(const oxa::guid_t& sectionGuid,
                                                    entity::validation::CreditCardSectionValidationResult& result) = 0;

protected:
    ~IIdentityContext() = default;
};

}  // namespace vlt::bl
