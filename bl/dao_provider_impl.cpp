#include "bl/dao_provider_impl.h"

#include "bl/dao_provider_exceptions.h"
#include "dao/dao_exceptions.h"

namespace vlt::bl {

using Lock = std::lock_guard<std::recursive_mutex>;

DaoProviderImpl::~DaoProviderImpl() { ResetDaoAccessor(); }

void DaoProviderImpl::ExecuteAction(const Action& action) {
    Lock lock(m_accessorMutex);
    if (!m_accessor) throw DaoInaccessibleException();
    const Action work(action);
    try {
        m_accessor->Access(work);
    } catch (const vlt::dao::DaoLockFailedException&) {
        throw DaoLockException();
    } catch (const vlt::dao::DaoPasswordException&) {
        throw DaoProviderException("DaoProviderException exception: dao::DaoPasswordException");
    } catch (const vlt::dao::DaoInvalidAccessTokenException&) {
        throw DaoProviderException("DaoProviderException exception: dao::DaoInvalidAccessTokenException");
    } catch (const vlt::dao::DaoCipherException&) {
        throw DaoProviderException("DaoProviderException exception: dao::DaoCipherException");
    } catch (const vlt::dao::DaoObjectNotFoundException&) {
        throw DaoProviderException("DaoProviderException exception: dao::DaoObjectNotFoundException");
    } catch (const vlt::dao::DaoZombieObjectException&) {
        throw DaoProviderException("DaoProviderException exception: dao::DaoZombieObjectException");
    } catch (const vlt::dao::DaoAccessViolationException&) {
        throw DaoProviderException("DaoProviderException exception: dao::DaoAccessViolationException");
    } catch (const vlt::dao::DaoExclusiveLockException&) {
        throw DaoProviderException("DaoProviderException exception: dao::DaoExclusiveLockException");
    } catch (const vlt::dao::DaoDatabaseException&) {
        throw DaoProviderException("DaoProviderException exception: dao::DaoDatabaseException");
    }
}

void DaoProviderImpl::SetDataChangeListener(const boost::weak_ptr<IDataChangeEvent>& listener) {
    Lock lock(m_listenerMutex);
    m_listener = listener;
}

void DaoProviderImpl::ResetDataChangeListener() {
    Lock lock(m_listenerMutex);
    m_listener.reset();
}

void DaoProviderImpl::SetDaoAccessor(const boost::shared_ptr<vlt::dao::IDaoAccessor>& accessor) {
    Lock lock(m_accessorMutex);
    ResetDaoAccessor();
    m_accessor = accessor;
    if (m_accessor) m_accessor->Subscribe(this);
}

void DaoProviderImpl::ResetDaoAccessor() {
    Lock lock(m_accessorMutex);
    if (!m_accessor) return;
    m_accessor->Unsubscribe(this);
    m_accessor.reset();
}

boost::shared_ptr<vlt::dao::IDaoAccessor> DaoProviderImpl::GetDaoAccessor() {
    Lock lock(m_accessorMutex);
    return m_accessor;
}

void DaoProviderImpl::OnDaoEvent(const boost::shared_ptr<vlt::dao::IDao>&) {
    Lock lock(m_listenerMutex);
    if (const boost::shared_ptr<IDataChangeEvent> listener = m_listener.lock()) listener->OnDataChange();
}

}  // namespace vlt::bl
