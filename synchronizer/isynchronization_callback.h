// How the synchronizer reports its runs to its owner (the vault's synchronization context).
// The calls arrive on the synchronizer's own threads.
#pragma once

#include <cstdint>

namespace vlt::sync_db {

// The outcome of one synchronization run.
namespace synchronization_result {
enum Type : std::uint32_t {
    Successful = 0,
    InvalidKey = 1,                // no key, or a record does not decrypt with it
    UnsupportedRecordVersion = 2,  // a cloud record has a format this version cannot read
    InvalidCloudData = 3,          // cloud records are damaged or could not be applied
    CloudUnavailable = 4,          // a transfer at the portal agent failed
    DatabaseInaccessible = 5,      // the local vault was not reachable
    DatabaseError = 6,             // any other failure of the local vault
};
}  // namespace synchronization_result

class ISynchronizationCallback {
public:
    virtual ~ISynchronizationCallback() = default;
    // A run (a cycle, or the deletion of every cloud record) begins.
    virtual void OnSynchronizationStarted() = 0;
    // The run ended; cloudChangesApplied is true when cloud changes were written into the
    // local vault.
    virtual void OnSynchronizationFinished(synchronization_result::Type result, bool cloudChangesApplied) = 0;
    // A download asked for outside a run failed.
    virtual void OnDownloadFailed() = 0;
};

}  // namespace vlt::sync_db
