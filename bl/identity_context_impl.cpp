#include "bl/identity_context_impl.h"

#include "bl/base_operations.h"
#include "bl/guid_conversion.h"
#include "bl/identity_base_operations_impl.h"
#include "bl/identity_section_operations.h"
#include "bl/plain_context_frame.h"

namespace vlt::bl {

namespace {

using DatabasePtr = boost::shared_ptr<vlt::dao::IIdentitiesDatabase>;
using Identities = helpers::BaseOperations<helpers::IdentityEntityOperations>;
using DataSections = helpers::BaseOperations<helpers::DataSectionOperations>;
using BankAccountSections = helpers::BaseOperations<helpers::BankAccountSectionOperations>;
using CreditCardSections = helpers::BaseOperations<helpers::CreditCardSectionOperations>;

}  // namespace

IdentityContextImpl::IdentityContextImpl(oxa::IServiceLocator* serviceLocator)
    : ContextBase<IIdentityContext, IdentityContextImpl>(serviceLocator) {}

// ---- identities ----

oxa::result_t IdentityContextImpl::GetAllIdentities(oxa::types::vector_t<entity::IdentityEntity>& identities) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentIdentitiesDatabase(),
                         [&](const DatabasePtr& database) { return Identities::GetAllEntities(database, identities); });
}

oxa::result_t IdentityContextImpl::GetIdentity(const oxa::guid_t& identityGuid, entity::IdentityEntity& identity) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentIdentitiesDatabase(), [&](const DatabasePtr& database) {
        return Identities::GetEntity(database, identityGuid, identity);
    });
}

oxa::result_t IdentityContextImpl::AddIdentity(entity::IdentityEntity& identity) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(),
                         [&](const DatabasePtr& database) { return Identities::AddEntity(database, identity); });
}

oxa::result_t IdentityContextImpl::UpdateIdentity(const entity::IdentityEntity& identity) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(),
                         [&](const DatabasePtr& database) { return Identities::UpdateEntity(database, identity); });
}

oxa::result_t IdentityContextImpl::RemoveIdentity(const oxa::guid_t& identityGuid) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(),
                         [&](const DatabasePtr& database) { return Identities::RemoveEntity(database, identityGuid); });
}

oxa::result_t IdentityContextImpl::ValidateIdentity(const oxa::guid_t& identityGuid,
                                                    entity::validation::IdentityValidationResult& result) {
    const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
    return RunOnDatabase(distributor->GetTransactionIdentitiesDatabase(), [&](const DatabasePtr& database) {
        const boost::shared_ptr<vlt::dao::IIdentity> identity = database->GetIdentity(helpers::ToDaoGuid(identityGuid));
        if (!identity) return oxa::eNotFound;
        const boost::shared_ptr<vlt::validator::IIdentitiesValidator> validator = distributor->GetIdentitiesValidator();
        if (!validator) return oxa::eFail;
        const Findings findings = validator->Validate(identity);
        FillIdentityValidationResult(validator, identity, findings, result);
        return findings.empty() ? oxa::sOk : oxa::sFalse;
    });
}

// ---- sections ----

template <class Result>
oxa::result_t IdentityContextImpl::ValidateSection(const oxa::guid_t& sectionGuid, Result& result) {
    const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
    return RunOnDatabase(distributor->GetTransactionIdentitiesDatabase(), [&](const DatabasePtr& database) {
        // The section's kind is not compared with the result's: a finding about a record of
        // another kind fits no field and fails the validation.
        const boost::shared_ptr<vlt::dao::IIdentitySection> section =
            database->GetIdentitySection(helpers::ToDaoGuid(sectionGuid));
        if (!section) return oxa::eNotFound;
        const boost::shared_ptr<vlt::validator::IIdentitiesValidator> validator = distributor->GetIdentitiesValidator();
        if (!validator) return oxa::eFail;
        const Findings findings = validator->Validate(section);
        if (!FillSectionValidationResult(database, validator, section, findings, result)) return oxa::eFail;
        return findings.empty() ? oxa::sOk : oxa::sFalse;
    });
}

oxa::result_t IdentityContextImpl::GetDataSection(const oxa::guid_t& identityGuid, entity::DataSectionEntity& section) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentIdentitiesDatabase(), [&](const DatabasePtr& database) {
        oxa::types::vector_t<entity::DataSectionEntity> sections;
        const oxa::result_t listed = DataSections::GetDependentEntities(database, identityGuid, sections,
                                                                        {GetTracer(), "GetDataSection"});
        if (listed != oxa::sOk) return listed;
        if (sections.size() > 1) return oxa::eUnexpected;
        if (sections.empty()) return oxa::eNotFound;
        section = sections[0];
        return oxa::sOk;
    });
}

oxa::result_t IdentityContextImpl::AddDataSection(entity::DataSectionEntity& section) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(),
                         [&](const DatabasePtr& database) { return DataSections::AddEntity(database, section); });
}

oxa::result_t IdentityContextImpl::UpdateDataSection(const entity::DataSectionEntity& section) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(),
                         [&](const DatabasePtr& database) { return DataSections::UpdateEntity(database, section); });
}

oxa::result_t IdentityContextImpl::RemoveDataSection(const oxa::guid_t& sectionGuid) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(),
                         [&](const DatabasePtr& database) { return DataSections::RemoveEntity(database, sectionGuid); });
}

oxa::result_t IdentityContextImpl::ValidateDataSection(const oxa::guid_t& sectionGuid,
                                                       entity::validation::DataSectionValidationResult& result) {
    return ValidateSection(sectionGuid, result);
}

oxa::result_t IdentityContextImpl::GetAllBankAccountSections(
    const oxa::guid_t& identityGuid, oxa::types::vector_t<entity::BankAccountSectionEntity>& sections) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentIdentitiesDatabase(), [&](const DatabasePtr& database) {
        return BankAccountSections::GetDependentEntities(database, identityGuid, sections,
                                                         {GetTracer(), "GetAllBankAccountSections"});
    });
}

oxa::result_t IdentityContextImpl::AddBankAccountSection(entity::BankAccountSectionEntity& section) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(),
                         [&](const DatabasePtr& database) { return BankAccountSections::AddEntity(database, section); });
}

oxa::result_t IdentityContextImpl::UpdateBankAccountSection(const entity::BankAccountSectionEntity& section) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(), [&](const DatabasePtr& database) {
        return BankAccountSections::UpdateEntity(database, section);
    });
}

oxa::result_t IdentityContextImpl::RemoveBankAccountSection(const oxa::guid_t& sectionGuid) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(), [&](const DatabasePtr& database) {
        return BankAccountSections::RemoveEntity(database, sectionGuid);
    });
}

oxa::result_t IdentityContextImpl::ValidateBankAccountSection(
    const oxa::guid_t& sectionGuid, entity::validation::BankAccountSectionValidationResult& result) {
    return ValidateSection(sectionGuid, result);
}

oxa::result_t IdentityContextImpl::GetAllCreditCardSections(
    const oxa::guid_t& identityGuid, oxa::types::vector_t<entity::CreditCardSectionEntity>& sections) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentIdentitiesDatabase(), [&](const DatabasePtr& database) {
        return CreditCardSections::GetDependentEntities(database, identityGuid, sections,
                                                        {GetTracer(), "GetAllCreditCardSections"});
    });
}

oxa::result_t IdentityContextImpl::AddCreditCardSection(entity::CreditCardSectionEntity& section) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(),
                         [&](const DatabasePtr& database) { return CreditCardSections::AddEntity(database, section); });
}

oxa::result_t IdentityContextImpl::UpdateCreditCardSection(const entity::CreditCardSectionEntity& section) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(), [&](const DatabasePtr& database) {
        return CreditCardSections::UpdateEntity(database, section);
    });
}

oxa::result_t IdentityContextImpl::RemoveCreditCardSection(const oxa::guid_t& sectionGuid) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionIdentitiesDatabase(), [&](const DatabasePtr& database) {
        return CreditCardSections::RemoveEntity(database, sectionGuid);
    });
}

oxa::result_t IdentityContextImpl::ValidateCreditCardSection(
    const oxa::guid_t& sectionGuid, entity::validation::CreditCardSectionValidationResult& result) {
    return ValidateSection(sectionGuid, result);
}

}  // namespace vlt::bl
