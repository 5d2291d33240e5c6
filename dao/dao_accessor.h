#pragma once

#include <list>
#include <mutex>

#include <boost/shared_ptr.hpp>

#include "dao/dao_events.h"
#include "dao/idao.h"
#include "dao/idao_accessor.h"

namespace vlt::dao {

// The accessor over a data-access object of its own (see IDaoAccessor).
//
// Change notices. The accessor hears the end of every change scope of its data-access
// object's notification center (the data-changed list, subscribed from construction to
// destruction). A scope that ends with changes while no work of this accessor runs was made
// by another party: the accessor notes it as pending and tells its listeners, in
// subscription order, each with the accessor's data-access object; a listener that throws
// ends that delivery, the notice stays pending for the next one, and the exception reaches
// whoever ended the scope. Changes made by the accessor's own work are not reported back.
// While another data-access object holds the exclusive lock (OnAccess Exclusive), notices
// are held back and delivered when it releases the lock (OnAccess Shared); nothing in the
// system subscribes the accessor to those events, so notices are normally never held.
//
// A recursive mutex guards the flags and the listener list; it is held while the lock is
// taken and released and while listeners are told, but not while the work runs, so a
// listener or another thread may call the accessor meanwhile (a second Access then fails:
// the vault is locked). Listeners run on the thread that ends the change scope, under the
// mutex: they must not wait for another thread that needs this accessor. A listener may
// subscribe and unsubscribe listeners from inside its notice; one unsubscribed during a
// delivery is not told any more.
class DaoAccessorImpl : public IDaoAccessor, private IDaoAccessEvents, private IDaoDataChangedEvents {
public:
    // Keeps dao and subscribes to its data-changed list.
    explicit DaoAccessorImpl(boost::shared_ptr<IDao> dao);
    // Leaves the data-changed list; an exception there ends the process.
    ~DaoAccessorImpl() override;

    DaoAccessorImpl(const DaoAccessorImpl&) = delete;
    DaoAccessorImpl& operator=(const DaoAccessorImpl&) = delete;

    void Access(const AccessFunction& function) override;
    bool TryAccess(const AccessFunction& function) override;
    void Subscribe(IDaoEvent* listener) override;
    void Unsubscribe(IDaoEvent* listener) override;

private:
    // IDaoDataChangedEvents
    void OnDataChangeBegin() override;
    void OnDataChanged() override;
    // IDaoAccessEvents
    void OnAccess(IDao* source, access_mode::Type mode) override;

    // Takes the exclusive lock, runs function in a transaction and releases the lock; false
    // when the lock is held (DaoLockFailedException instead when throwWhenLocked).
    bool RunLocked(const AccessFunction& function, bool throwWhenLocked);
    // Ends an access: clears inAccess and releases the exclusive lock.
    void EndAccess();
    // Tells the listeners of a pending notice unless notices are held back; under m_mutex.
    void Deliver();

    std::recursive_mutex m_mutex;
    const boost::shared_ptr<IDao> m_dao;
    std::list<IDaoEvent*> m_listeners;
    bool m_suspended = false;
    bool m_pending = false;
    bool m_inAccess = false;
};

// An accessor over a second connection to dao's vault file (dao's CreateConnection, which
// shares dao's notification center); dao itself is not kept. Raises what CreateConnection
// raises, DaoExclusiveLockException among them while any connection of the file holds the
// exclusive lock.
boost::shared_ptr<IDaoAccessor> CreateDaoAccessor(const boost::shared_ptr<IDao>& dao);

}  // namespace vlt::dao
