#include "bl/dao_event_translators.h"

#include <boost/bind/bind.hpp>

#include "bl/bl_trace.h"
#include "bl/vault_events.h"
#include "oxa/irunnable.h"
#include "oxa/itimer.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/object_client.h"
#include "oxa/rtl/runnable_adapter.h"
#include "oxa/rtl/service_strategy.h"

namespace vlt::bl {

namespace {

// A runnable that runs another one and absorbs whatever it throws (traced at level 300
// with "Run"), so that the timer's thread goes on.
class ExceptionSafeAction : public oxa::IRunnable, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
public:
    using interfaces = oxa::interface_list<oxa::IRunnable>;

    ExceptionSafeAction(oxa::ITracer* tracer, oxa::IRunnable* action) : m_tracer(tracer), m_action(action) {}

    oxa::result_t Run(std::int32_t threadContext) override {
        try {
            m_action->Run(threadContext);
        } catch (...) {
            oxa::ManageException(m_tracer.get(), oxa::ITracer::kError, "Run");
        }
        return oxa::sOk;
    }

private:
    oxa::objptr_t<oxa::ITracer> m_tracer;
    oxa::objptr_t<oxa::IRunnable> m_action;
};

using ExceptionSafeActionObject = oxa::Object<ExceptionSafeAction, oxa::SimpleObjectFactory>;

}  // namespace

DaoDataChangedEventsDispatcher::DaoDataChangedEventsDispatcher(oxa::IServiceLocator* serviceLocator)
    : m_allocator(oxa::GetInterface<oxa::IAllocator>(serviceLocator)),
      m_tracer(oxa::GetInterface<oxa::ITracer>(serviceLocator)),
      m_serviceLocator(serviceLocator) {}

void DaoDataChangedEventsDispatcher::OnDataChangeBegin() {}

void DaoDataChangedEventsDispatcher::OnDataChanged() {
    Trace(m_tracer.get(), oxa::ITracer::kDebug, VLT_BL_TRACE_SITE, "onDataChangeEnd");
    try {
        const boost::shared_ptr<DaoDataChangedEventsDispatcher> self = shared_from_this();
        const oxa::objptr_t<oxa::IRunnable> notify =
            oxa::MakeRunnableAdapter(boost::bind(&DaoDataChangedEventsDispatcher::NotifyDataChanged, self));
        const oxa::objptr_t<oxa::ITimer> timer = oxa::GetInterface<oxa::ITimer>(m_serviceLocator.get());
        const oxa::objptr_t<oxa::ITracer> tracer = oxa::GetInterface<oxa::ITracer>(m_serviceLocator.get());
        ExceptionSafeActionObject* action = nullptr;
        const oxa::result_t r = ExceptionSafeActionObject::Create(nullptr, &action, tracer.get(), notify.get());
        if (r < 0) throw oxa::CheckResultFailedException(__FILE__, __LINE__, r);
        const oxa::objptr_t<oxa::IRunnable> safeAction = oxa::objptr_t<oxa::IRunnable>::adopt(action);
        // The timer keeps its own reference to the action until it has run it.
        timer->Set(safeAction.get(), 0);
    } catch (...) {
        oxa::ManageException(m_tracer.get(), oxa::ITracer::kError, "onDataChangeEnd");
    }
}

void DaoDataChangedEventsDispatcher::NotifyDataChanged() {
    Trace(m_tracer.get(), oxa::ITracer::kDebug, VLT_BL_TRACE_SITE, "NotifyDataChanged");
    oxa::GetInterface<IDataChangedEvents>(m_serviceLocator.get())->OnDataChanged();
}

DaoLockEventTranslator::DaoLockEventTranslator(oxa::IServiceLocator* serviceLocator)
    : m_allocator(oxa::GetInterface<oxa::IAllocator>(serviceLocator)),
      m_tracer(oxa::GetInterface<oxa::ITracer>(serviceLocator)),
      m_serviceLocator(serviceLocator) {}

void DaoLockEventTranslator::OnDaoLocked(const boost::shared_ptr<vlt::dao::IDaoLock>&) {
    Trace(m_tracer.get(), oxa::ITracer::kDebug, VLT_BL_TRACE_SITE, "onDaoLocked");
    oxa::GetInterface<IDatabaseLockEvent>(m_serviceLocator.get())->OnDatabaseLocked();
}

void DaoLockEventTranslator::OnDaoUnlocked(const boost::shared_ptr<vlt::dao::IDaoLock>&) {
    Trace(m_tracer.get(), oxa::ITracer::kDebug, VLT_BL_TRACE_SITE, "onDaoUnlocked");
    oxa::GetInterface<IDatabaseLockEvent>(m_serviceLocator.get())->OnDatabaseUnlocked();
}

}  // namespace vlt::bl
