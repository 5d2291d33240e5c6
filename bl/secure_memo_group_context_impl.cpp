#include "bl/secure_memo_group_context_impl.h"

#include <vector>

#include "bl/base_operations.h"
#include "bl/entity/key_path_names.h"
#include "bl/guid_conversion.h"
#include "bl/plain_context_frame.h"
#include "bl/secure_memo_base_operations_impl.h"
#include "bl/validation_helper.h"
#include "bl/validation_key_paths.h"
#include "dao/isecure_memos_database.h"
#include "dao/vault_schema.h"
#include "validator/isecure_memos_validator.h"

namespace vlt::bl {

namespace {

using DatabasePtr = boost::shared_ptr<vlt::dao::ISecureMemosDatabase>;
using Groups = helpers::BaseOperations<helpers::SecureMemoGroupEntityOperations>;
namespace validation_helpers = entity::validation::helpers;

}  // namespace

SecureMemoGroupContextImpl::SecureMemoGroupContextImpl(oxa::IServiceLocator* serviceLocator)
    : ContextBase<ISecureMemoGroupContext, SecureMemoGroupContextImpl>(serviceLocator) {}

oxa::result_t SecureMemoGroupContextImpl::GetAllSecureMemoGroups(
    oxa::types::vector_t<entity::SecureMemoGroupEntity>& groups) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentSecureMemosDatabase(),
                         [&](const DatabasePtr& database) { return Groups::GetAllEntities(database, groups); });
}

oxa::result_t SecureMemoGroupContextImpl::GetSecureMemoGroup(const oxa::guid_t& groupGuid,
                                                             entity::SecureMemoGroupEntity& group) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentSecureMemosDatabase(),
                         [&](const DatabasePtr& database) { return Groups::GetEntity(database, groupGuid, group); });
}

oxa::result_t SecureMemoGroupContextImpl::AddSecureMemoGroup(entity::SecureMemoGroupEntity& group) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionSecureMemosDatabase(),
                         [&](const DatabasePtr& database) { return Groups::AddEntity(database, group); });
}

oxa::result_t SecureMemoGroupContextImpl::UpdateSecureMemoGroup(const entity::SecureMemoGroupEntity& group) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionSecureMemosDatabase(),
                         [&](const DatabasePtr& database) { return Groups::UpdateEntity(database, group); });
}

oxa::result_t SecureMemoGroupContextImpl::RemoveSecureMemoGroup(const oxa::guid_t& groupGuid) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionSecureMemosDatabase(), [&](const DatabasePtr& database) {
        // Removing the root memo group would mark deleted the very group that every memo
        // without a group of its own, and every memo of a removed group, belongs to.
        if (helpers::ToDaoGuid(groupGuid) == vlt::dao::RootSecureMemoGroupGuid()) return oxa::eInvalidArgument;
        return Groups::RemoveEntity(database, groupGuid);
    });
}

oxa::result_t SecureMemoGroupContextImpl::ValidateSecureMemoGroup(const oxa::guid_t& groupGuid,
                                                                  entity::validation::GroupValidationResult& result) {
    const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
    return RunOnDatabase(distributor->GetTransactionSecureMemosDatabase(), [&](const DatabasePtr& database) {
        const boost::shared_ptr<vlt::dao::IGroup> group = database->GetSecureMemoGroup(helpers::ToDaoGuid(groupGuid));
        if (!group) return oxa::eNotFound;
        const boost::shared_ptr<vlt::validator::ISecureMemosValidator> validator =
            distributor->GetSecureMemosValidator();
        if (!validator) return oxa::eFail;
        const std::vector<vlt::validator::FieldValidationResult> findings = validator->Validate(group);
        result.name.validationResult = entity::validation::entity_validation_result::Valid;
        result.name.policy = validation_helpers::GetFieldPolicy(validator, group, &validation_helpers::NameKeyPath);
        for (const vlt::validator::FieldValidationResult& finding : findings) {
            if (validation_helpers::IsSpecifiedField(finding, vlt::validator::KeyPathNames::Name)) {
                result.name.validationResult = validation_helpers::ConvertValidationResult(finding.validationResult);
            }
        }
        return findings.empty() ? oxa::sOk : oxa::sFalse;
    });
}

}  // namespace vlt::bl
