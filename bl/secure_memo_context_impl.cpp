#include "bl/secure_memo_context_impl.h"

#include <vector>

#include "bl/base_operations.h"
#include "bl/entity/key_path_names.h"
#include "bl/guid_conversion.h"
#include "bl/plain_context_frame.h"
#include "bl/secure_memo_base_operations_impl.h"
#include "bl/validation_helper.h"
#include "bl/validation_key_paths.h"
#include "dao/isecure_memos_database.h"
#include "validator/isecure_memos_validator.h"

namespace vlt::bl {

namespace {

using DatabasePtr = boost::shared_ptr<vlt::dao::ISecureMemosDatabase>;
using Memos = helpers::BaseOperations<helpers::SecureMemoEntityOperations>;
namespace validation_helpers = entity::validation::helpers;

}  // namespace

SecureMemoContextImpl::SecureMemoContextImpl(oxa::IServiceLocator* serviceLocator)
    : ContextBase<ISecureMemoContext, SecureMemoContextImpl>(serviceLocator) {}

oxa::result_t SecureMemoContextImpl::GetAllSecureMemos(oxa::types::vector_t<entity::SecureMemoEntity>& memos) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentSecureMemosDatabase(),
                         [&](const DatabasePtr& database) { return Memos::GetAllEntities(database, memos); });
}

oxa::result_t SecureMemoContextImpl::GetAllSecureMemosInGroup(const oxa::guid_t& groupGuid,
                                                              oxa::types::vector_t<entity::SecureMemoEntity>& memos) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentSecureMemosDatabase(), [&](const DatabasePtr& database) {
        return Memos::GetDependentEntities(database, groupGuid, memos, {GetTracer(), "GetAllSecureMemosInGroup"});
    });
}

oxa::result_t SecureMemoContextImpl::GetSecureMemo(const oxa::guid_t& memoGuid, entity::SecureMemoEntity& memo) {
    return RunOnDatabase(GetDatabaseDistributor()->GetCurrentSecureMemosDatabase(),
                         [&](const DatabasePtr& database) { return Memos::GetEntity(database, memoGuid, memo); });
}

oxa::result_t SecureMemoContextImpl::AddSecureMemo(entity::SecureMemoEntity& memo) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionSecureMemosDatabase(),
                         [&](const DatabasePtr& database) { return Memos::AddEntity(database, memo); });
}

oxa::result_t SecureMemoContextImpl::UpdateSecureMemo(const entity::SecureMemoEntity& memo) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionSecureMemosDatabase(),
                         [&](const DatabasePtr& database) { return Memos::UpdateEntity(database, memo); });
}

oxa::result_t SecureMemoContextImpl::RemoveSecureMemo(const oxa::guid_t& memoGuid) {
    return RunOnDatabase(GetDatabaseDistributor()->GetTransactionSecureMemosDatabase(),
                         [&](const DatabasePtr& database) { return Memos::RemoveEntity(database, memoGuid); });
}

oxa::result_t SecureMemoContextImpl::ValidateSecureMemo(const oxa::guid_t& memoGuid,
                                                        entity::validation::SecureMemoValidationResult& result) {
    const oxa::objptr_t<IDatabaseDistributor>& distributor = GetDatabaseDistributor();
    return RunOnDatabase(distributor->GetTransactionSecureMemosDatabase(), [&](const DatabasePtr& database) {
        const boost::shared_ptr<vlt::dao::ISecureMemo> memo = database->GetSecureMemo(helpers::ToDaoGuid(memoGuid));
        if (!memo) return oxa::eNotFound;
        const boost::shared_ptr<vlt::validator::ISecureMemosValidator> validator =
            distributor->GetSecureMemosValidator();
        if (!validator) return oxa::eFail;
        const std::vector<vlt::validator::FieldValidationResult> findings = validator->Validate(memo);
        result.name.validationResult = entity::validation::entity_validation_result::Valid;
        result.name.policy = validation_helpers::GetFieldPolicy(validator, memo, &validation_helpers::NameKeyPath);
        result.content.validationResult = entity::validation::entity_validation_result::Valid;
        result.content.policy =
            validation_helpers::GetFieldPolicy(validator, memo, &validation_helpers::ContentKeyPath);
        for (const vlt::validator::FieldValidationResult& finding : findings) {
            if (validation_helpers::IsSpecifiedField(finding, vlt::validator::KeyPathNames::Name)) {
                result.name.validationResult = validation_helpers::ConvertValidationResult(finding.validationResult);
            } else if (validation_helpers::IsSpecifiedField(finding, vlt::validator::KeyPathNames::Content)) {
                result.content.validationResult =
                    validation_helpers::ConvertValidationResult(finding.validationResult);
            }
        }
        return findings.empty() ? oxa::sOk : oxa::sFalse;
    });
}

}  // namespace vlt::bl
