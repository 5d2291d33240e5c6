#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/context_base.h"
#include "bl/entity/validation_entities.h"
#include "bl/iidentity_context.h"
#include "dao/iidentities_database.h"
#include "dao/iidentity.h"
#include "dao/iidentity_section.h"
#include "validator/iidentities_validator.h"
#include "validator/validation_model.h"

namespace vlt::bl {

// The identity context (see IIdentityContext). It keeps nothing between calls: every call
// takes the identities database (or the validator) from the distributor anew. Reads use
// the current database (the transaction's working copy, else the vault's), changes and
// validations the transaction's only. It writes no trace line and catches nothing: the
// exceptions of the records, the conversions and the validator leave the call.
class IdentityContextImpl : public ContextBase<IIdentityContext, IdentityContextImpl> {
public:
    using Findings = std::vector<vlt::validator::FieldValidationResult>;

    explicit IdentityContextImpl(oxa::IServiceLocator* serviceLocator);

    oxa::result_t GetAllIdentities(oxa::types::vector_t<entity::IdentityEntity>& identities) override;
    oxa::result_t GetIdentity(const oxa::guid_t& identityGuid, entity::IdentityEntity& identity) override;
    oxa::result_t AddIdentity(entity::IdentityEntity& identity) override;
    oxa::result_t UpdateIdentity(const entity::IdentityEntity& identity) override;
    oxa::result_t RemoveIdentity(const oxa::guid_t& identityGuid) override;
    oxa::result_t ValidateIdentity(const oxa::guid_t& identityGuid,
                                   entity::validation::IdentityValidationResult& result) override;

    oxa::result_t GetDataSection(const oxa::guid_t& identityGuid, entity::DataSectionEntity& section) override;
    oxa::result_t AddDataSection(entity::DataSectionEntity& section) override;
    oxa::result_t UpdateDataSection(const entity::DataSectionEntity& section) override;
    oxa::result_t RemoveDataSection(const oxa::guid_t& sectionGuid) override;
    oxa::result_t ValidateDataSection(const oxa::guid_t& sectionGuid,
                                      entity::validation::DataSectionValidationResult& result) override;

    oxa::result_t GetAllBankAccountSections(const oxa::guid_t& identityGuid,
                                            oxa::types::vector_t<entity::BankAccountSectionEntity>& sections) override;
    oxa::result_t AddBankAccountSection(entity::BankAccountSectionEntity& section) override;
    oxa::result_t UpdateBankAccountSection(const entity::BankAccountSectionEntity& section) override;
    oxa::result_t RemoveBankAccountSection(const oxa::guid_t& sectionGuid) override;
    oxa::result_t ValidateBankAccountSection(const oxa::guid_t& sectionGuid,
                                             entity::validation::BankAccountSectionValidationResult& result) override;

    oxa::result_t GetAllCreditCardSections(const oxa::guid_t& identityGuid,
                                           oxa::types::vector_t<entity::CreditCardSectionEntity>& sections) override;
    oxa::result_t AddCreditCardSection(entity::CreditCardSectionEntity& section) override;
    oxa::result_t UpdateCreditCardSection(const entity::CreditCardSectionEntity& section) override;
    oxa::result_t RemoveCreditCardSection(const oxa::guid_t& sectionGuid) override;
    oxa::result_t ValidateCreditCardSection(const oxa::guid_t& sectionGuid,
                                            entity::validation::CreditCardSectionValidationResult& result) override;

    // How the validator's findings reach the result structures (identity_validation_results.cpp).
    // A finding names its field by a key path: a component "name" stands for the entry's
    // name, any other finding for the records whose GUIDs its components carry as
    // attributes. Setting a field writes the converted outcome and the validator's policy
    // for the finding's path.

    // name's result becomes 0 (its policy stays), then each finding about the name sets it;
    // other findings are passed over.
    static void FillIdentityValidationResult(const boost::shared_ptr<vlt::validator::IIdentitiesValidator>& validator,
                                             const boost::shared_ptr<vlt::dao::IIdentity>& identity,
                                             const Findings& findings,
                                             entity::validation::IdentityValidationResult& result);

    // Every field's result becomes 0 (policies stay), then the findings are placed in order:
    // one about the name sets name (a data section has none: nothing is set); one about a
    // record of the section sets the field of the record's type key. False at the first
    // finding that names a GUID that is no record of the section, or a record whose key
    // has no field in the result; the fields set before stay. An attribute that holds no
    // GUID throws boost::bad_any_cast.
    static bool FillSectionValidationResult(const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database,
                                            const boost::shared_ptr<vlt::validator::IIdentitiesValidator>& validator,
                                            const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                            const Findings& findings,
                                            entity::validation::DataSectionValidationResult& result);
    static bool FillSectionValidationResult(const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database,
                                            const boost::shared_ptr<vlt::validator::IIdentitiesValidator>& validator,
                                            const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                            const Findings& findings,
                                            entity::validation::BankAccountSectionValidationResult& result);
    static bool FillSectionValidationResult(const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database,
                                            const boost::shared_ptr<vlt::validator::IIdentitiesValidator>& validator,
                                            const boost::shared_ptr<vlt::dao::IIdentitySection>& section,
                                            const Findings& findings,
                                            entity::validation::CreditCardSectionValidationResult& result);

    // Sets the field of key (compared byte for byte) from outcome and policy; false, with
    // result unchanged, when the kind has no field of that key.
    static bool SetSectionFieldResult(const std::string& key, vlt::validator::validation_result::Type outcome,
                                      const vlt::validator::FieldPolicy& policy,
                                      entity::validation::DataSectionValidationResult& result);
    static bool SetSectionFieldResult(const std::string& key, vlt::validator::validation_result::Type outcome,
                                      const vlt::validator::FieldPolicy& policy,
                                      entity::validation::BankAccountSectionValidationResult& result);
    static bool SetSectionFieldResult(const std::string& key, vlt::validator::validation_result::Type outcome,
                                      const vlt::validator::FieldPolicy& policy,
                                      entity::validation::CreditCardSectionValidationResult& result);

private:
    // The validation of a section of any kind into the result of the operation's kind.
    template <class Result>
    oxa::result_t ValidateSection(const oxa::guid_t& sectionGuid, Result& result);
};

}  // namespace vlt::bl
