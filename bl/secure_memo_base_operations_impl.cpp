#include "bl/secure_memo_base_operations_impl.h"

#include <string>

#include "bl/entity_deleter.h"
#include "bl/guid_conversion.h"
#include "bl/secret_text.h"
#include "code_contracts/pointer_contracts.h"
#include "dao/vault_schema.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt::bl::helpers {

namespace {

using code_contracts::RequireViolationException;
using vlt::dao::Guid;

constexpr bool kSkipDeleted = true;

// The root memo group is never named on the entity side.
Guid MemoRootGroupToNull(const Guid& guid) {
    return guid == vlt::dao::RootSecureMemoGroupGuid() ? Guid{} : guid;
}
Guid NullToMemoRootGroup(const Guid& guid) { return guid.is_nil() ? vlt::dao::RootSecureMemoGroupGuid() : guid; }

oxa::string16_t EntityText(const std::string& text) { return oxa::text::Cast<oxa::string16_t>(text); }
std::string RecordText(const oxa::string16_t& text) { return oxa::text::Cast<std::string>(text); }

}  // namespace

// ---- memos ----

std::vector<Guid> SecureMemoEntityOperations::GetAllEntityGuids(SecureMemosDatabasePtr database) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetAllSecureMemoGuids(kSkipDeleted);
}

SecureMemoEntityOperations::RecordPtr SecureMemoEntityOperations::GetEntityDaoRecord(SecureMemosDatabasePtr database,
                                                                                     const Guid& guid) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetSecureMemo(guid);
}

bool SecureMemoEntityOperations::TryGetDependentEntityGuids(SecureMemosDatabasePtr database, const Guid& parentGuid,
                                                            std::vector<Guid>& guids) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    const auto group = database->GetSecureMemoGroup(NullToMemoRootGroup(parentGuid));
    if (!group) return false;
    guids = group->GetChildEntries(kSkipDeleted);
    return true;
}

SecureMemoEntityOperations::RecordPtr SecureMemoEntityOperations::CreateEntityDaoRecord(
    SecureMemosDatabasePtr database, const EntityType& entity) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->CreateSecureMemo(RecordText(entity.name), NullToMemoRootGroup(ToDaoGuid(entity.parentGroupGuid)),
                                      Guid{});
}

SecureMemoEntityOperations::EntityType SecureMemoEntityOperations::FillEntity(SecureMemosDatabasePtr database,
                                                                              RecordPtr secureMemoRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(secureMemoRecord, RequireViolationException);
    EntityType entity;
    entity.guid = ToEntityGuid(secureMemoRecord->GetGuid());
    entity.name = EntityText(secureMemoRecord->GetName());
    entity.content = ReadSecretText([&] { return secureMemoRecord->GetContent(); });
    entity.parentGroupGuid = ToEntityGuid(MemoRootGroupToNull(secureMemoRecord->GetParentGroup()));
    return entity;
}

void SecureMemoEntityOperations::UpdateEntityDaoRecord(SecureMemosDatabasePtr database, const EntityType& entity,
                                                       RecordPtr secureMemoRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(secureMemoRecord, RequireViolationException);
    secureMemoRecord->SetName(RecordText(entity.name));
    StoreSecretText(entity.content, [&](const std::string& content) { secureMemoRecord->SetContent(content); });
    secureMemoRecord->SetParentGroup(NullToMemoRootGroup(ToDaoGuid(entity.parentGroupGuid)));
    secureMemoRecord->Flush();
}

void SecureMemoEntityOperations::Remove(SecureMemosDatabasePtr database, RecordPtr secureMemoRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(secureMemoRecord, RequireViolationException);
    DeleteSecureMemo(database, secureMemoRecord);
}

// ---- memo groups ----

std::vector<Guid> SecureMemoGroupEntityOperations::GetAllEntityGuids(SecureMemosDatabasePtr database) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetAllSecureMemoGroupGuids(kSkipDeleted);
}

SecureMemoGroupEntityOperations::RecordPtr SecureMemoGroupEntityOperations::GetEntityDaoRecord(
    SecureMemosDatabasePtr database, const Guid& guid) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->GetSecureMemoGroup(guid);
}

SecureMemoGroupEntityOperations::RecordPtr SecureMemoGroupEntityOperations::CreateEntityDaoRecord(
    SecureMemosDatabasePtr database, const EntityType& entity) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    return database->CreateSecureMemoGroup(vlt::dao::RootSecureMemoGroupGuid(), RecordText(entity.name), Guid{});
}

SecureMemoGroupEntityOperations::EntityType SecureMemoGroupEntityOperations::FillEntity(
    SecureMemosDatabasePtr database, RecordPtr secureMemoGroupRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(secureMemoGroupRecord, RequireViolationException);
    EntityType entity;
    entity.guid = ToEntityGuid(secureMemoGroupRecord->GetGuid());
    entity.name = EntityText(secureMemoGroupRecord->GetName());
    return entity;
}

void SecureMemoGroupEntityOperations::UpdateEntityDaoRecord(SecureMemosDatabasePtr database, const EntityType& entity,
                                                            RecordPtr secureMemoGroupRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(secureMemoGroupRecord, RequireViolationException);
    secureMemoGroupRecord->SetName(RecordText(entity.name));
    secureMemoGroupRecord->Flush();
}

void SecureMemoGroupEntityOperations::Remove(SecureMemosDatabasePtr database, RecordPtr secureMemoGroupRecord) {
    CODE_CONTRACTS_NOT_NULL(database, RequireViolationException);
    CODE_CONTRACTS_NOT_NULL(secureMemoGroupRecord, RequireViolationException);
    DeleteSecureMemoGroup(database, secureMemoGroupRecord);
}

}  // namespace vlt::bl::helpers
