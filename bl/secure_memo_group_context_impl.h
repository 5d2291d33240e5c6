#pragma once

#include "bl/context_base.h"
#include "bl/isecure_memo_group_context.h"

namespace vlt::bl {

// The secure memo group context (see ISecureMemoGroupContext), in the frame of the secure
// memo context: the database taken anew for every call, reads on the current database,
// changes and validations on the transaction's only, nothing caught.
class SecureMemoGroupContextImpl : public ContextBase<ISecureMemoGroupContext, SecureMemoGroupContextImpl> {
public:
    explicit SecureMemoGroupContextImpl(oxa::IServiceLocator* serviceLocator);

    oxa::result_t GetAllSecureMemoGroups(oxa::types::vector_t<entity::SecureMemoGroupEntity>& groups) override;
    // The GUID is looked up as it is: the root memo group's finds it, the null GUID nothing.
    oxa::result_t GetSecureMemoGroup(const oxa::guid_t& groupGuid, entity::SecureMemoGroupEntity& group) override;
    oxa::result_t AddSecureMemoGroup(entity::SecureMemoGroupEntity& group) override;
    oxa::result_t UpdateSecureMemoGroup(const entity::SecureMemoGroupEntity& group) override;
    // The root memo group, into which removed groups' memos move, cannot be removed:
    // 0x80000046.
    oxa::result_t RemoveSecureMemoGroup(const oxa::guid_t& groupGuid) override;
    // name's result is reset to 0 with the validator's policy, then each finding about the
    // name sets it.
    oxa::result_t ValidateSecureMemoGroup(const oxa::guid_t& groupGuid,
                                          entity::validation::GroupValidationResult& result) override;
};

}  // namespace vlt::bl
