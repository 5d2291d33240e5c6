#include "dao/dao_accessor.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "dao/dao_exceptions.h"
#include "dao/run_in_transaction.h"

namespace vlt::dao {

DaoAccessorImpl::DaoAccessorImpl(boost::shared_ptr<IDao> dao) : m_dao(std::move(dao)) {
    m_dao->SubscribeDataChanged(static_cast<IDaoDataChangedEvents*>(this));
}

DaoAccessorImpl::~DaoAccessorImpl() {
    m_dao->UnsubscribeDataChanged(static_cast<IDaoDataChangedEvents*>(this));
}

void DaoAccessorImpl::Access(const AccessFunction& function) {
    RunLocked(function, true);
}

bool DaoAccessorImpl::TryAccess(const AccessFunction& function) {
    return RunLocked(function, false);
}

bool DaoAccessorImpl::RunLocked(const AccessFunction& function, bool throwWhenLocked) {
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        bool locked = false;
        try {
            locked = m_dao->TryLock();
        } catch (...) {
            // A lock sink threw after the lock had been taken: give it back, or the vault
            // would stay locked against every other data-access object.
            try {
                m_dao->Unlock();
            } catch (...) {
                // The lock is free again whatever the sinks of its release do; the first
                // failure is the one to report.
            }
            throw;
        }
        if (!locked) {
            if (throwWhenLocked) throw DaoLockFailedException();
            return false;
        }
        m_inAccess = true;
    }
    try {
        // A copy: the work may drop the caller's function object while it runs.
        const AccessFunction work = function;
        RunInTransaction(*m_dao, [&] { work(m_dao); });
    } catch (...) {
        EndAccess();
        throw;
    }
    EndAccess();
    return true;
}

void DaoAccessorImpl::EndAccess() {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_inAccess = false;
    m_dao->Unlock();
}

void DaoAccessorImpl::Subscribe(IDaoEvent* listener) {
    if (listener == nullptr) throw std::logic_error("Null pointer argument");
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) {
        m_listeners.push_back(listener);
    }
}

void DaoAccessorImpl::Unsubscribe(IDaoEvent* listener) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_listeners.remove(listener);
}

void DaoAccessorImpl::OnDataChangeBegin() {}

void DaoAccessorImpl::OnDataChanged() {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (m_inAccess) return;
    m_pending = true;
    Deliver();
}

void DaoAccessorImpl::OnAccess(IDao* /*source*/, access_mode::Type mode) {
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    switch (mode) {
        case access_mode::Exclusive:
            m_suspended = true;
            break;
        case access_mode::Shared:
            m_suspended = false;
            Deliver();
            break;
        default:
            break;
    }
}

void DaoAccessorImpl::Deliver() {
    if (!m_pending || m_suspended) return;
    // Listeners may subscribe and unsubscribe from inside their notice: walk a copy, and
    // skip a listener that has left the list meanwhile (it may be gone).
    const std::vector<IDaoEvent*> listeners(m_listeners.begin(), m_listeners.end());
    for (IDaoEvent* listener : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) continue;
        listener->OnDaoEvent(m_dao);
    }
    m_pending = false;
}

boost::shared_ptr<IDaoAccessor> CreateDaoAccessor(const boost::shared_ptr<IDao>& dao) {
    return boost::make_shared<DaoAccessorImpl>(dao->CreateConnection());
}

}  // namespace vlt::dao
