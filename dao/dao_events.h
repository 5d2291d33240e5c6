#pragma once

#include <boost/shared_ptr.hpp>

namespace vlt::dao {

class IDao;
class IDaoLock;

namespace access_mode {
// What a data-access object has just done with the vault file's exclusive lock.
enum Type {
    Exclusive = 0,  // taken
    Shared = 1,     // released
};
}  // namespace access_mode

// A lock sink subscribed through one data-access object: told when another data-access
// object of the same center takes the exclusive lock (this one is then locked out) and when
// it releases it. The argument is the data-access object the sink subscribed through.
class IDaoLockEvents {
public:
    virtual ~IDaoLockEvents() = default;
    virtual void OnDaoLocked(const boost::shared_ptr<IDaoLock>& dao) = 0;
    virtual void OnDaoUnlocked(const boost::shared_ptr<IDaoLock>& dao) = 0;
};

// How the data-access objects that share a center tell each other about the exclusive
// lock: source took it (Exclusive) or released it (Shared). Never deleted through this
// interface.
class IDaoAccessEvents {
public:
    virtual void OnAccess(IDao* source, access_mode::Type mode) = 0;

protected:
    ~IDaoAccessEvents() = default;
};

// A sink of the end of a change scope (the end of a transaction or of a re-key):
// OnDataChangeBegin when the recorded changes are about to be delivered or dropped,
// OnDataChanged afterwards when at least one change reached the ordinary subscribers.
class IDaoDataChangedEvents {
public:
    virtual ~IDaoDataChangedEvents() = default;
    virtual void OnDataChangeBegin() = 0;
    virtual void OnDataChanged() = 0;
};

}  // namespace vlt::dao
