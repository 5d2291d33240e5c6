#pragma once

#include "bl/entity/secure_memo_entities.h"
#include "bl/entity/validation_entities.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl {

// An entity context that the database context hands out: the secure memos of the vault. A
// null parentGroupGuid stands for the root memo group, both ways.
//
// Reads see the open transaction's working copy, else the vault; changes and validations
// need an open transaction of the database context and answer 0x8000006a without one (and
// every operation answers it while the vault is locked). Adding requires the null GUID and
// writes the new GUID back (0x80000046 otherwise); updating and removing refuse the null GUID
// with 0x80000046. A missing memo is 0x8000004b for reads and updates, 0x8000004c for
// removals and validations. Remoted to the vault's clients; the operations' order is their
// number on the wire.
class ISecureMemoContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x3b4d21c6u);

    // Ascending by GUID; 0x8000004b when a listed memo cannot be read (the memos before it
    // stay).
    virtual oxa::result_t GetAllSecureMemos(oxa::types::vector_t<entity::SecureMemoEntity>& memos) = 0;
    // The memos of a group (the null GUID: the root memo group); 0x8000004b when there is no
    // such group (the list untouched). A memo that fails to read is traced and left out.
    virtual oxa::result_t GetAllSecureMemosInGroup(const oxa::guid_t& groupGuid,
                                                   oxa::types::vector_t<entity::SecureMemoEntity>& memos) = 0;
    virtual oxa::result_t GetSecureMemo(const oxa::guid_t& memoGuid, entity::SecureMemoEntity& memo) = 0;
    virtual oxa::result_t AddSecureMemo(entity::SecureMemoEntity& memo) = 0;
    virtual oxa::result_t UpdateSecureMemo(const entity::SecureMemoEntity& memo) = 0;
    // Marks the memo deleted; it stays stored for synchronization.
    virtual oxa::result_t RemoveSecureMemo(const oxa::guid_t& memoGuid) = 0;
    // 0 without findings, 1 with at least one; 0x8000004b when no validator is available.
    virtual oxa::result_t ValidateSecureMemo(const oxa::guid_t& memoGuid,
                                             entity::validation::SecureMemoValidationResult& result) = 0;

protected:
    ~ISecureMemoContext() = default;
};

}  // namespace vlt::bl
