// How the database context turns the events of its data-access object into the vault's
// public events (bl/vault_events.h). Both translators find their dispatcher anew for every
// event, by interface id through the service locator they were built with; they hold no
// dispatcher. Internal to the vault library: the database context subscribes them to its
// data-access object while the vault is unlocked.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/dao_events.h"
#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// Every completed publication of changed data becomes one IDataChangedEvents::OnDataChanged,
// delivered on a thread of the framework timer (ITimer, one one-shot task of delay 0 per
// publication) after the data layer has finished and outside its locks. The object is
// owned jointly by the database context and by every notification still waiting on the
// timer, so it must be made with boost::make_shared.
class DaoDataChangedEventsDispatcher : public vlt::dao::IDaoDataChangedEvents,
                                       public boost::enable_shared_from_this<DaoDataChangedEventsDispatcher> {
public:
    // Takes the allocator and the tracer from serviceLocator (GetInterfaceException when
    // either is missing) and keeps the locator.
    explicit DaoDataChangedEventsDispatcher(oxa::IServiceLocator* serviceLocator);

    // Nothing.
    void OnDataChangeBegin() override;
    // Schedules one notification; never throws: a failure (no timer or tracer in the
    // locator, no memory) is traced at level 300 ("onDataChangeEnd") and the notification
    // is lost.
    void OnDataChanged() override;

    // Fires IDataChangedEvents::OnDataChanged (its result is ignored); GetInterfaceException
    // when the locator has no data-changed dispatcher. Runs on the timer's thread.
    void NotifyDataChanged();

private:
    oxa::objptr_t<oxa::IAllocator> m_allocator;
    oxa::objptr_t<oxa::ITracer> m_tracer;
    oxa::objptr_t<oxa::IServiceLocator> m_serviceLocator;
};

// The moments when another data-access object over the vault takes or gives back exclusive
// use of the data become IDatabaseLockEvent::OnDatabaseLocked and OnDatabaseUnlocked,
// delivered synchronously on the reporting thread. A missing database-lock dispatcher
// leaves as GetInterfaceException to the data layer's notifier.
class DaoLockEventTranslator : public vlt::dao::IDaoLockEvents {
public:
    explicit DaoLockEventTranslator(oxa::IServiceLocator* serviceLocator);

    void OnDaoLocked(const boost::shared_ptr<vlt::dao::IDaoLock>& dao) override;
    void OnDaoUnlocked(const boost::shared_ptr<vlt::dao::IDaoLock>& dao) override;

private:
    oxa::objptr_t<oxa::IAllocator> m_allocator;
    oxa::objptr_t<oxa::ITracer> m_tracer;
    oxa::objptr_t<oxa::IServiceLocator> m_serviceLocator;
};

}  // namespace vlt::bl
