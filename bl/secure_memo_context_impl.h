#pragma once

#include "bl/context_base.h"
#include "bl/isecure_memo_context.h"

namespace vlt::bl {

// The secure memo context (see ISecureMemoContext). It keeps nothing between calls: every
// call takes the secure memos database (or the validator) from the distributor anew and
// holds it to its end, so that a transaction ended meanwhile by another thread does not
// pull it away. Reads use the current database (the transaction's working copy, else the
// vault's), changes and validations the transaction's only. No trace line of its own but
// for a memo of a group that fails to read; nothing else is caught.
class SecureMemoContextImpl : public ContextBase<ISecureMemoContext, SecureMemoContextImpl> {
public:
    explicit SecureMemoContextImpl(oxa::IServiceLocator* serviceLocator);

    oxa::result_t GetAllSecureMemos(oxa::types::vector_t<entity::SecureMemoEntity>& memos) override;
    oxa::result_t GetAllSecureMemosInGroup(const oxa::guid_t& groupGuid,
                                           oxa::types::vector_t<entity::SecureMemoEntity>& memos) override;
    oxa::result_t GetSecureMemo(const oxa::guid_t& memoGuid, entity::SecureMemoEntity& memo) override;
    oxa::result_t AddSecureMemo(entity::SecureMemoEntity& memo) override;
    oxa::result_t UpdateSecureMemo(const entity::SecureMemoEntity& memo) override;
    oxa::result_t RemoveSecureMemo(const oxa::guid_t& memoGuid) override;
    // Both fields' results are reset to 0 with the validator's policy of the field, then each
    // finding about the name or the content sets that field's result.
    oxa::result_t ValidateSecureMemo(const oxa::guid_t& memoGuid,
                                     entity::validation::SecureMemoValidationResult& result) override;
};

}  // namespace vlt::bl
