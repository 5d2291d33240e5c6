#include "validator/secure_memo_validation_strategies.h"

#include "bl/entity/key_path_names.h"
#include "dao/isecure_memos_database.h"
#include "validator/key_path_walk.h"

namespace vlt::validator {

validation_result::Type SecureMemoValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::ISecureMemo>& memo, const KeyPathComponent& component,
    const FieldPolicy& policy, const std::string& value) const {
    const UniquenessCheck name = [this, memo, component](const std::string& candidate) {
        return IsNameUnique(memo, component, candidate);
    };
    return Validate(policy, value, name, UniquenessCheck(), UniquenessCheck());
}

bool SecureMemoValidationStrategy::IsNameUnique(const boost::shared_ptr<vlt::dao::ISecureMemo>& memo,
                                                const KeyPathComponent& component, const std::string& value) const {
    RequireName(component, KeyPathNames::Name);
    return IsSoleHolder(m_dao->GetSecureMemosDatabase()->FindSecureMemoGuidsByName(value, true), memo->GetGuid());
}

validation_result::Type SecureMemoGroupValidationStrategy::ValidateValue(
    const boost::shared_ptr<vlt::dao::IGroup>& group, const KeyPathComponent& component, const FieldPolicy& policy,
    const std::string& value) const {
    const UniquenessCheck name = [this, group, component](const std::string& candidate) {
        return IsNameUnique(group, component, candidate);
    };
    return Validate(policy, value, name, UniquenessCheck(), UniquenessCheck());
}

bool SecureMemoGroupValidationStrategy::IsNameUnique(const boost::shared_ptr<vlt::dao::IGroup>& group,
                                                     const KeyPathComponent& component,
                                                     const std::string& value) const {
    RequireName(component, KeyPathNames::Name);
    return IsSoleHolder(m_dao->GetSecureMemosDatabase()->FindSecureMemoGroupGuidsByName(value, true),
                        group->GetGuid());
}

}  // namespace vlt::validator
