#include "bl/dao_keeper.h"

#include "code_contracts/boolean_contracts.h"

namespace vlt::bl::helpers {

using Lock = std::lock_guard<std::recursive_mutex>;

void DaoKeeper::SetDao(const boost::weak_ptr<vlt::dao::IDao>& dao) {
    Lock lock(m_mutex);
    CODE_CONTRACTS_IS_TRUE(m_dao.expired(), code_contracts::RequireViolationException);
    m_dao = dao;
    m_workingCopy.reset();
}

int DaoKeeper::BeginTransaction() {
    Lock lock(m_mutex);
    if (m_workingCopy) return begin_transaction_result::AlreadyStarted;
    const boost::shared_ptr<vlt::dao::IDao> dao = m_dao.lock();
    if (!dao) return begin_transaction_result::NoDao;
    if (!dao->TryLock()) return begin_transaction_result::LockRefused;
    try {
        m_workingCopy = dao->CreateInMemoryDatabase();
    } catch (...) {
        m_workingCopy.reset();
    }
    if (!m_workingCopy) {
        dao->Unlock();
        return begin_transaction_result::WorkingCopyFailed;
    }
    return begin_transaction_result::Started;
}

int DaoKeeper::Commit() {
    Lock lock(m_mutex);
    const boost::shared_ptr<vlt::dao::IDao> dao = m_dao.lock();
    if (!dao) return commit_result::NoDao;
    if (!m_workingCopy) return commit_result::Done;
    m_workingCopy->CopyTo(dao);
    m_workingCopy.reset();
    dao->Unlock();
    return commit_result::Done;
}

void DaoKeeper::Rollback() {
    Lock lock(m_mutex);
    m_workingCopy.reset();
    if (const boost::shared_ptr<vlt::dao::IDao> dao = m_dao.lock()) dao->Unlock();
}

boost::shared_ptr<vlt::dao::IDao> DaoKeeper::GetDao() {
    Lock lock(m_mutex);
    if (m_workingCopy) return m_workingCopy;
    return m_dao.lock();
}

bool DaoKeeper::HasTransaction() {
    Lock lock(m_mutex);
    return static_cast<bool>(m_workingCopy);
}

boost::shared_ptr<vlt::dao::IDao> DaoKeeper::GetFileDao() {
    Lock lock(m_mutex);
    return m_dao.lock();
}

boost::shared_ptr<vlt::dao::IInMemoryDao> DaoKeeper::GetWorkingCopy() {
    Lock lock(m_mutex);
    return m_workingCopy;
}

}  // namespace vlt::bl::helpers
