#pragma once

#include <vector>

#include "dao/search_types.h"

namespace vlt::dao {

// A record search running on a worker thread of its own. The running thread holds a
// reference to the operation: one that its caller drops before the end finishes its walk in
// the background and goes when the thread lets go. The operation is destroyed through the
// shared pointer that made it, never through this interface.
class IAsyncSearchOperation {
public:
    // True once the walk is over; never blocks.
    virtual bool IsCompleted() = 0;
    // Waits until the walk is over, then returns a copy of the hits: ordered by category
    // (accounts, bookmarks, secure memos, identities, addresses, bank cards), within one by
    // its lists and within a list in the order of its GUID listing.
    virtual std::vector<SearchResult> GetResults() = 0;
    // Asks the walk to stop before its next entity and waits until it is over; the hits
    // found so far stay. Returns at once on a completed operation.
    virtual void Stop() = 0;
    // Waits until the walk is over.
    virtual void Wait() = 0;

protected:
    ~IAsyncSearchOperation() = default;
};

}  // namespace vlt::dao
