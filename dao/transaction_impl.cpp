#include "dao/transaction_impl.h"

#include <stdexcept>
#include <utility>

#include "dao/dao_exceptions.h"

namespace vlt::dao {

TransactionImpl::TransactionImpl(const boost::weak_ptr<Database>& connection,
                                 boost::shared_ptr<std::recursive_mutex> mutex,
                                 boost::shared_ptr<NotificationCenter> center)
    : m_connection(connection), m_mutex(std::move(mutex)), m_center(std::move(center)) {
    const boost::shared_ptr<Database> locked = m_connection.lock();
    if (!locked) throw DaoAccessViolationException();
    m_generation = locked->GetGeneration();
}

TransactionImpl::~TransactionImpl() {
    if (m_finished) return;
    try {
        Rollback();
    } catch (...) {
        // The transaction ends either way; nobody is left to hear about the failure.
    }
}

boost::shared_ptr<Database> TransactionImpl::LockConnection() const {
    const boost::shared_ptr<Database> connection = m_connection.lock();
    if (!connection) throw DaoAccessViolationException();
    if (connection->GetGeneration() != m_generation) throw DaoZombieObjectException();
    return connection;
}

void TransactionImpl::Begin() {
    m_mutex->lock();
    m_finished = false;
    try {
        LockConnection()->BeginTransaction();
    } catch (...) {
        m_finished = true;
        m_mutex->unlock();
        throw;
    }
    // Deferring only once the engine's transaction is open: a Begin that fails has no
    // deferral to end, and so does not end (and drop the held events of) another open
    // transaction of the same center, such as the one a nested Begin runs inside.
    m_center->BeginDeferring();
}

template <typename Statement>
void TransactionImpl::End(Statement statement, bool deliver) {
    // Without an open transaction there is no mutex of ours to release and no deferral of
    // ours to end (ending the center's would end other transactions' deferrals).
    if (m_finished) throw std::logic_error("The transaction is not open");
    try {
        statement(*LockConnection());
    } catch (...) {
        m_finished = true;
        m_mutex->unlock();
        m_center->EndDeferring(false);
        throw;
    }
    m_finished = true;
    m_mutex->unlock();
    m_center->EndDeferring(deliver);
}

void TransactionImpl::Commit() {
    End([](Database& connection) { connection.CommitTransaction(); }, true);
}

void TransactionImpl::Rollback() {
    End([](Database& connection) { connection.RollbackTransaction(); }, false);
}

}  // namespace vlt::dao
