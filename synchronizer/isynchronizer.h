// The cloud synchronizer as its owner, the vault's synchronization context, drives it. It
// keeps the local vault and its encrypted cloud copy in step on threads of its own and
// reports each run through ISynchronizationCallback. Passwords are the master password's
// UTF-8 bytes in page-locked memory.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/ikey.h"
#include "oxa/rtl/datetime.h"

namespace vlt::sync_db {

// What CheckCloudChangesPassword answers.
namespace decryption_cloud_changes_result {
enum Type : std::uint32_t {
    Success = 0,             // the password decrypts the pending cloud changes
    NoCloudChanges = 1,      // no cloud changes are pending
    DecryptionFailed = 2,    // wrong password
    UnsupportedVersion = 3,  // a pending record has a format this version cannot read
    InvalidData = 4,         // the pending changes are damaged
};
}  // namespace decryption_cloud_changes_result

class ISynchronizer {
public:
    virtual ~ISynchronizer() = default;

    // Unsubscribes from every notification and stops the synchronization thread; afterwards
    // no event reaches the synchronizer.
    virtual void Shutdown() = 0;
    // An empty key is ignored.
    virtual void SetKey(const boost::shared_ptr<vlt::crypto::IKey>& key) = 0;
    virtual boost::shared_ptr<vlt::crypto::IKey> GetKey() = 0;
    // 0 when cloud data is pending or a download succeeds; 1 otherwise (the failure was
    // reported through OnDownloadFailed).
    virtual std::uint32_t DownloadCloudChanges() = 0;
    // Whether password opens the pending cloud changes.
    virtual decryption_cloud_changes_result::Type CheckCloudChangesPassword(
        const vlt::crypto::SafeString8_t& password) = 0;
    // The key derived from password with the stored key parameters becomes the key.
    virtual void SetPassword(const vlt::crypto::SafeString8_t& password) = 0;
    // Forgets the key.
    virtual void ResetKey() = 0;
    // Starts (or wakes) the synchronization thread; requires a key.
    virtual void Start() = 0;
    // Ends the synchronization thread.
    virtual void Stop() = 0;
    // Queues a download and a wake-up of the cycle; returns at once.
    virtual void Synchronize() = 0;
    // Deletes every cloud record and, when that succeeds, uploads the local vault in one
    // run; requires a key and key parameters.
    virtual void OverwriteCloudDatabase() = 0;
    // Downloads the whole cloud copy into the local vault in one run.
    virtual void OverwriteLocalDatabase() = 0;
    // Whether cloud records with data are pending (a download is tried first when no cloud
    // version is known yet).
    virtual bool IsCloudChangesExists() = 0;
    virtual void SetFullUploadMode() = 0;
    // The next download takes the whole cloud copy.
    virtual void SetFullDownloadCloudDatabaseMode() = 0;
    // Re-keys the cloud copy under password in one run; true when the run succeeded.
    virtual bool ChangePassword(const vlt::crypto::SafeString8_t& password) = 0;
    // True when every cloud record was deleted.
    virtual bool DeleteAllCloudRecords() = 0;
    // Whether local changes wait for upload.
    virtual bool IsLocalChangesExists() = 0;
    // The framework date-time of the last successful run and true; 0 and false when there
    // was none.
    virtual bool GetLastSuccessfulSyncTime(oxa::datetime_t& time) = 0;
    // The next run downloads everything and uploads every local record again.
    virtual void MarkDatabaseAsNotSynchronized() = 0;
};

}  // namespace vlt::sync_db
