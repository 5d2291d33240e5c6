// The vault as a whole, as its clients see it: the local vault file and its cloud copy,
// locked and unlocked together with one master password, and the two contexts through which
// everything else is reached. Remoted to the vault's clients.
#pragma once

#include <cstdint>

#include "bl/idatabase_context.h"
#include "bl/isynchronization_context.h"
#include "crypto/impl/buffer.h"
#include "oxa/rtl/enum_value.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

// What exists of the vault: bit 0 the local vault file, bit 1 cloud changes.
struct database_availability {
    enum Enum : unsigned int { Nothing = 0, LocalOnly = 1, CloudOnly = 2, Both = 3 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// What is open: bit 0 the local vault, bit 1 the cloud copy. With synchronization off only
// 0 and 1 occur.
struct unlocking_state {
    enum Enum : unsigned int { NothingUnlocked = 0, LocalUnlocked = 1, CloudUnlocked = 2, AllUnlocked = 3 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// How Unlock went for each half.
struct UnlockingResult {
    // 0 unlocked (now or already), 1 wrong password, 3 local vault damaged, 4 unknown error.
    std::uint32_t localDatabaseUnlockingResult = 0;
    // 0 the cloud key is set, was set already or there is nothing to unlock; 1 wrong
    // password; 2 cloud data in a format this version cannot read; 3 the pending cloud
    // changes are damaged; 4 any other failure.
    std::uint32_t cloudDatabaseUnlockingResult = 0;
};

// The vault's result codes of a password change.
// The cloud side refused the new password; nothing changed.
inline constexpr oxa::result_t eCloudPasswordNotChanged = oxa::MakeResult(0xa5890004u);
// The cloud side took the new password and the local vault did not.
inline constexpr oxa::result_t eLocalPasswordNotChanged = oxa::MakeResult(0xa5890005u);

class IDatabase : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x13c744b2u);

    // Gives the vault the path of its file: 0.
    virtual oxa::result_t Initialize(const oxa::string16_t& path) = 0;
    virtual oxa::result_t GetDatabaseAvailability(database_availability::Type& availability) = 0;
    // Locks both halves: 0, or 0x8000004b when a half refuses.
    virtual oxa::result_t Lock() = 0;
    // Unlocks both halves with password: 0 and both results (wrong passwords included);
    // 0x8000006a when both are unlocked already; 0x8000004b on any failure.
    virtual oxa::result_t Unlock(const vlt::crypto::SafeString8_t& password, UnlockingResult& result) = 0;
    virtual oxa::result_t GetDatabaseUnlockingState(unlocking_state::Type& state) = 0;
    // Re-keys both halves: 0, eCloudPasswordNotChanged, eLocalPasswordNotChanged, 0x8000006a
    // unless synchronization is on, both halves are unlocked and no password conflict is
    // open, 0x8000004b on failure.
    virtual oxa::result_t ChangePassword(const vlt::crypto::SafeString8_t& newPassword) = 0;
    // 0 when password opens the local vault, 1 when it does not; nothing is unlocked.
    virtual oxa::result_t CheckLocalDatabasePassword(const vlt::crypto::SafeString8_t& password) = 0;
    // Fills the local vault from the cloud copy: 0, 0x8000006a unless only the cloud copy
    // is unlocked, 0x8000004b when it fails.
    virtual oxa::result_t OverwriteLocalDatabase() = 0;
    // Replaces the cloud copy by the local vault: 0, 0x8000006a unless only the local vault
    // is unlocked, 0x8000004b when it fails.
    virtual oxa::result_t OverwriteCloudDatabase() = 0;
    // Locks the vault and makes both halves anew under newPassword: 0, 0x8000006a when the
    // vault did not lock, 0x8000004b when a half cannot be made anew.
    virtual oxa::result_t RecreateDatabases(const vlt::crypto::SafeString8_t& newPassword) = 0;
    virtual oxa::result_t GetDatabaseContext(IDatabaseContext** context) = 0;
    virtual oxa::result_t GetSynchronizationContext(ISynchronizationContext** context) = 0;

protected:
    ~IDatabase() = default;
};

// The database object's second face, internal to the vault library (not remoted).
class IDatabaseImpl : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x2c816707u);

    // While the whole vault is locked: the local vault is marked as never synchronized and
    // true; otherwise false and nothing is done.
    virtual bool TryMarkDatabaseAsNotSynchronized() = 0;

protected:
    ~IDatabaseImpl() = default;
};

}  // namespace vlt::bl

OXA_SER_DECLARE(vlt::bl::UnlockingResult, 0x50affbe0u);
