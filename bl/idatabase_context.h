// The vault as its clients see it through the database context: the business-logic
// transaction that all entity contexts share, the entity contexts and the counts of active
// entries. Remoted to the vault's clients.
#pragma once

#include <cstdint>

#include "bl/iapp_account_context.h"
#include "bl/iapp_account_group_context.h"
#include "bl/iidentity_context.h"
#include "bl/isearch_context.h"
#include "bl/isecure_memo_context.h"
#include "bl/isecure_memo_group_context.h"
#include "bl/iweb_account_context.h"
#include "bl/iweb_account_group_context.h"
#include "bl/iweb_account_icon_context.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/ser_descriptor_macros.h"

namespace vlt::bl {

// The vault's result codes of the business-logic transaction.
// BeginTransaction: a transaction is already open.
inline constexpr oxa::result_t eTransactionAlreadyOpen = oxa::MakeResult(0xa5890006u);
// BeginTransaction: another party holds the data-access lock.
inline constexpr oxa::result_t eDataAccessLocked = oxa::MakeResult(0xa5890007u);
// BeginTransaction, Commit: the vault is locked.
inline constexpr oxa::result_t eDatabaseLocked = oxa::MakeResult(0xa5890008u);

// The one business-logic transaction of the vault: between BeginTransaction and Commit or
// Rollback every entity context reads and writes an in-memory working copy of the vault,
// and the data-access lock is held.
class IContextTransaction : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x95b1106du);

    // 0, eTransactionAlreadyOpen, eDataAccessLocked, eDatabaseLocked, or 0x8000004b when the
    // working copy could not be made.
    virtual oxa::result_t BeginTransaction() = 0;
    // Writes the working copy into the vault: 0 (also without a transaction),
    // eDatabaseLocked. A failure of the write leaves as an exception with the transaction
    // still open.
    virtual oxa::result_t Commit() = 0;
    // Drops the working copy and gives back the data-access lock: 0.
    virtual oxa::result_t Rollback() = 0;
    // 0 while a transaction is open, 1 otherwise.
    virtual oxa::result_t HasChanges() = 0;

protected:
    ~IContextTransaction() = default;
};

// GetActiveEntitiesNumber's answer: active web and application accounts, active identities
// (entries marked deleted are not counted).
struct ActiveEntitiesNumber {
    std::uint32_t activeAccountsNumber = 0;
    std::uint32_t activeIdentitiesNumber = 0;
};

class IDatabaseContext : public IContextTransaction {
public:
    OXA_INTERFACE_ID(0x175a66abu);

    // Each context getter gives a new reference to the one context of its kind, locked or
    // unlocked: the result of that context's QueryInterface for the interface's id, or
    // 0x80000043 while the kind's context is not available.
    virtual oxa::result_t GetSecureMemoContext(ISecureMemoContext** context) = 0;
    virtual oxa::result_t GetSecureMemoGroupContext(ISecureMemoGroupContext** context) = 0;
    virtual oxa::result_t GetIdentityContext(IIdentityContext** context) = 0;
    virtual oxa::result_t GetWebAccountContext(IWebAccountContext** context) = 0;
    virtual oxa::result_t GetWebAccountIconContext(IWebAccountIconContext** context) = 0;
    virtual oxa::result_t GetWebAccountGroupContext(IWebAccountGroupContext** context) = 0;
    virtual oxa::result_t GetAppAccountContext(IAppAccountContext** context) = 0;
    virtual oxa::result_t GetAppAccountGroupContext(IAppAccountGroupContext** context) = 0;
    // The counts, of the working copy while a transaction is open: 0, 0x8000006a while the
    // vault is locked, 0x8000004b on any failure (the counts are then not to be used).
    virtual oxa::result_t GetActiveEntitiesNumber(ActiveEntitiesNumber* number) = 0;
    virtual oxa::result_t GetSearchContext(ISearchContext** context) = 0;

protected:
    ~IDatabaseContext() = default;
};

}  // namespace vlt::bl

OXA_SER_DECLARE(vlt::bl::ActiveEntitiesNumber, 0x9a7b994du);
