#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace vlt::dao {

class IDao;

// A listener of an accessor: told, with the accessor's data-access object, that the vault's
// data has been changed by some other party. Not owned by the accessor and never deleted
// through this interface.
class IDaoEvent {
public:
    virtual void OnDaoEvent(const boost::shared_ptr<IDao>& dao) = 0;

protected:
    ~IDaoEvent() = default;
};

// The business layer's gate to an opened vault: runs a caller's work on its own data-access
// object under the vault's exclusive lock and inside one transaction, so that the work's
// reads and writes are atomic and no other data-access object of the vault file writes in
// between; and tells its listeners of changes committed by others.
class IDaoAccessor {
public:
    // The work: receives the accessor's data-access object.
    using AccessFunction = boost::function<void(const boost::shared_ptr<IDao>&)>;

    virtual ~IDaoAccessor() = default;

    // Runs function under the exclusive lock in one transaction, committed when the function
    // returns and rolled back when it throws (the exception then propagates unchanged).
    // DaoLockFailedException "Failed to acquire dao lock" when the lock is held by anybody,
    // this accessor included (a nested call from within the function); the function is then
    // not run. An empty function: boost::bad_function_call, after a rollback.
    virtual void Access(const AccessFunction& function) = 0;
    // The same, but false (and nothing run) when the lock is held; true after the function
    // has run.
    virtual bool TryAccess(const AccessFunction& function) = 0;
    // Appends listener unless it is already there. std::logic_error "Null pointer argument"
    // for a null listener.
    virtual void Subscribe(IDaoEvent* listener) = 0;
    // Removes the listener; one that is not subscribed is no error.
    virtual void Unsubscribe(IDaoEvent* listener) = 0;
};

}  // namespace vlt::dao
