// The cloud side of the vault as the database object drives it (internal to the vault
// library). Passwords are UTF-8 in page-locked memory.
#pragma once

#include <cstdint>

#include "crypto/impl/buffer.h"
#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// What Unlock answers.
namespace synchronization_key_setting_result {
enum Type : std::uint32_t {
    KeySet = 0,             // the password decrypts the pending cloud changes; the key is set
    AlreadyUnlocked = 1,    // the cloud copy was unlocked already; nothing was done
    NothingToCheck = 2,     // no cloud changes are pending, or synchronization is off
    WrongPassword = 3,      // the password does not decrypt the pending cloud changes
    UnsupportedFormat = 4,  // the cloud data is in a format this version cannot read
    DamagedChanges = 5,     // the pending cloud changes are damaged
};
}  // namespace synchronization_key_setting_result

// Whether the cloud copy counts as unlocked (GetCloudDatabaseState).
namespace cloud_database_state {
enum Type : std::uint32_t {
    Locked = 0,            // no key confirmed
    Unlocked = 1,          // the key decrypts the pending cloud changes, or overwrote the cloud copy
    NothingToUnlock = 2,   // nothing was pending (or synchronization was off) when the key was set
};
}  // namespace cloud_database_state

class ISynchronizationContextImpl : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x5e88be2bu);

    // Synchronization is on and the synchronizer holds cloud changes.
    virtual bool IsCloudChangesExists() = 0;
    // The synchronizer holds local changes not yet uploaded.
    virtual bool IsLocalChangesExists() = 0;
    // Stops synchronization and forgets the key; the cloud copy counts as locked. True.
    virtual bool TryLock() = 0;
    // Checks password against the pending cloud changes and hands the synchronizer the key
    // when it fits, or in any case when force is set (the local vault took the password).
    virtual synchronization_key_setting_result::Type Unlock(const vlt::crypto::SafeString8_t& password,
                                                            bool force) = 0;
    // The local vault refused the password: a download of cloud changes is tried.
    virtual void OnLocalDatabaseUnlockFailed() = 0;
    virtual cloud_database_state::Type GetCloudDatabaseState() = 0;
    // Re-keys the cloud copy; false when the cloud copy is locked, synchronization is off or
    // the run failed.
    virtual bool TryChangePassword(const vlt::crypto::SafeString8_t& newPassword) = 0;
    // Deletes the cloud copy (while synchronization is on) and sets the key from password;
    // false when the cloud copy was unlocked or the deletion failed.
    virtual bool TryRecreateDatabase(const vlt::crypto::SafeString8_t& password) = 0;
    // Fills the local vault from the cloud copy; false unless the cloud copy is unlocked and
    // synchronization is on.
    virtual bool TryOverwriteLocalDatabase() = 0;
    // Replaces the cloud copy by the local vault with the key set; false unless the cloud
    // copy is locked and synchronization is on.
    virtual bool TryOverwriteCloudDatabase() = 0;
    // Starts the synchronizer while synchronization is on (it needs a key).
    virtual void StartSynchronization() = 0;
    // The next synchronization downloads the whole cloud copy.
    virtual void SetFullDownloadCloudDatabaseMode() = 0;
    // The local vault counts as never synchronized.
    virtual void MarkDatabaseAsNotSynchronized() = 0;

protected:
    ~ISynchronizationContextImpl() = default;
};

}  // namespace vlt::bl
