#include "bl/identity_base_operations_impl.h"

#include "bl/entity/field_type_keys.h"
#include "bl/entity_deleter.h"
#include "bl/guid_conversion.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt::bl::helpers {

namespace {

constexpr bool kExcludeDeleted = true;

// Walks the section's live records in ascending GUID order and hands each one that can
// still be fetched to store.
template <class Store>
void ForEachSectionRecord(const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database,
                          const boost::shared_ptr<vlt::dao::IIdentitySection>& section, Store store) {
    for (const vlt::dao::Guid& guid : section->GetRecordGuids(kExcludeDeleted)) {
        const boost::shared_ptr<vlt::dao::IIdentityRecord> record = database->GetIdentityRecord(guid);
        if (record) store(guid, record);
    }
}

boost::shared_ptr<vlt::dao::IIdentitySection> CreateSection(
    const boost::shared_ptr<vlt::dao::IIdentitiesDatabase>& database, const std::string& type,
    const std::string& name, const oxa::guid_t& identityGuid) {
    return database->CreateIdentitySection(type, name, ToDaoGuid(identityGuid), vlt::dao::Guid{});
}

template <class SectionEntity>
const std::string& SectionTypeKey();
template <>
const std::string& SectionTypeKey<vlt::bl::entity::DataSectionEntity>() {
    return vlt::dao::IdentityTemplate::Identity::Type;
}
template <>
const std::string& SectionTypeKey<vlt::bl::entity::BankAccountSectionEntity>() {
    return vlt::dao::IdentityTemplate::BankAccount::Type;
}
template <>
const std::string& SectionTypeKey<vlt::bl::entity::CreditCardSectionEntity>() {
    return vlt::dao::IdentityTemplate::CreditCard::Type;
}

}  // namespace

std::uint32_t IdentityEntityOperations::GetActiveEntitiesNumber(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> identityDatabase) {
    CODE_CONTRACTS_NOT_NULL(identityDatabase, code_contracts::RequireViolationException);
    constexpr bool kActive = true;
    return static_cast<std::uint32_t>(identityDatabase->FindIdentityGuidsByActive(kActive, kExcludeDeleted).size());
}

std::vector<vlt::dao::Guid> IdentityEntityOperations::GetAllEntityGuids(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database) {
    CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
    return database->GetAllIdentityGuids(kExcludeDeleted);
}

boost::shared_ptr<vlt::dao::IIdentity> IdentityEntityOperations::GetEntityDaoRecord(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const vlt::dao::Guid& guid) {
    CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
    return database->GetIdentity(guid);
}

boost::shared_ptr<vlt::dao::IIdentity> IdentityEntityOperations::CreateEntityDaoRecord(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const vlt::bl::entity::IdentityEntity& entity) {
    CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
    return database->CreateIdentity(oxa::text::Cast<std::string>(entity.name), vlt::dao::Guid{});
}

vlt::bl::entity::IdentityEntity IdentityEntityOperations::FillEntity(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase>, boost::shared_ptr<vlt::dao::IIdentity> identityRecord) {
    CODE_CONTRACTS_NOT_NULL(identityRecord, code_contracts::RequireViolationException);
    vlt::bl::entity::IdentityEntity entity;
    entity.guid = ToEntityGuid(identityRecord->GetGuid());
    entity.name = oxa::text::Cast<oxa::string16_t>(identityRecord->GetName());
    entity.isActive = identityRecord->IsActive();
    return entity;
}

void IdentityEntityOperations::UpdateEntityDaoRecord(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                                                     const vlt::bl::entity::IdentityEntity& entity,
                                                     boost::shared_ptr<vlt::dao::IIdentity> identityRecord) {
    CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(identityRecord, code_contracts::RequireViolationException);
    identityRecord->SetName(oxa::text::Cast<std::string>(entity.name));
    identityRecord->SetActive(entity.isActive);
    identityRecord->Flush();
}

void IdentityEntityOperations::Remove(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                                      boost::shared_ptr<vlt::dao::IIdentity> identityRecord) {
    CODE_CONTRACTS_NOT_NULL(database, code_contracts::RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(identityRecord, code_contracts::RequireViolationException);
    DeleteIdentity(database, identityRecord);
}

void GetSectionRecordsByType(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                             boost::shared_ptr<vlt::dao::IIdentitySection> section, RecordsByType& records) {
    ForEachSectionRecord(database, section,
                         [&](const vlt::dao::Guid&, const boost::shared_ptr<vlt::dao::IIdentityRecord>& record) {
                             records[record->GetType()] = record;
                         });
}

void GetSectionRecordsByGuid(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                             boost::shared_ptr<vlt::dao::IIdentitySection> section, RecordsByGuid& records) {
    ForEachSectionRecord(database, section,
                         [&](const vlt::dao::Guid& guid, const boost::shared_ptr<vlt::dao::IIdentityRecord>& record) {
                             records[guid] = record;
                         });
}

boost::shared_ptr<vlt::dao::IIdentitySection> CreateSectionDaoRecord(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database, const vlt::bl::entity::DataSectionEntity& entity) {
    return CreateSection(database, SectionTypeKey<vlt::bl::entity::DataSectionEntity>(), std::string(),
                         entity.identityGuid);
}

boost::shared_ptr<vlt::dao::IIdentitySection> CreateSectionDaoRecord(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
    const vlt::bl::entity::BankAccountSectionEntity& entity) {
    return CreateSection(database, SectionTypeKey<vlt::bl::entity::BankAccountSectionEntity>(),
                         oxa::text::Cast<std::string>(entity.name), entity.identityGuid);
}

boost::shared_ptr<vlt::dao::IIdentitySection> CreateSectionDaoRecord(
    boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
    const vlt::bl::entity::CreditCardSectionEntity& entity) {
    return CreateSection(database, SectionTypeKey<vlt::bl::entity::CreditCardSectionEntity>(),
                         oxa::text::Cast<std::string>(entity.name), entity.identityGuid);
}

template <class SectionEntity>
void GetIdentitySectionGuids(boost::shared_ptr<vlt::dao::IIdentity> identity, bool excludeDeleted,
                             std::vector<vlt::dao::Guid>& guids) {
    guids = identity->GetSectionGuidsByType(SectionTypeKey<SectionEntity>(), excludeDeleted);
}

template void GetIdentitySectionGuids<vlt::bl::entity::DataSectionEntity>(boost::shared_ptr<vlt::dao::IIdentity>,
                                                                        bool, std::vector<vlt::dao::Guid>&);
template void GetIdentitySectionGuids<vlt::bl::entity::BankAccountSectionEntity>(
    boost::shared_ptr<vlt::dao::IIdentity>, bool, std::vector<vlt::dao::Guid>&);
template void GetIdentitySectionGuids<vlt::bl::entity::CreditCardSectionEntity>(
    boost::shared_ptr<vlt::dao::IIdentity>, bool, std::vector<vlt::dao::Guid>&);

}  // namespace vlt::bl::helpers
