#pragma once

#include <mutex>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "bl/idao_provider.h"
#include "dao/idao_accessor.h"

namespace vlt::bl {

// The data-access provider over the accessor that the database context makes at unlock
// (empty while the vault is locked). Its actions run one at a time: the accessor mutex is
// held for the whole of ExecuteAction, so that SetDaoAccessor and ResetDaoAccessor wait for
// a running action. Changes that the accessor reports as made by others go to the weakly
// held listener, under the listener mutex only. Lock order: the database context's mutex,
// then the accessor mutex, then the accessor's own mutex and the data-access lock.
//
// While it holds an accessor the provider is subscribed to it; it unsubscribes when the
// accessor is replaced or reset and when it is destroyed, so that an accessor handed out
// through GetDaoAccessor and kept beyond the provider never reaches it afterwards.
class DaoProviderImpl : public IDaoProvider, private vlt::dao::IDaoEvent {
public:
    DaoProviderImpl() = default;
    ~DaoProviderImpl() override;
    DaoProviderImpl(const DaoProviderImpl&) = delete;
    DaoProviderImpl& operator=(const DaoProviderImpl&) = delete;

    // IDaoProvider
    void ExecuteAction(const Action& action) override;
    void SetDataChangeListener(const boost::weak_ptr<IDataChangeEvent>& listener) override;
    void ResetDataChangeListener() override;

    // Resets the held accessor, then keeps accessor and subscribes to it when it is set.
    void SetDaoAccessor(const boost::shared_ptr<vlt::dao::IDaoAccessor>& accessor);
    // Unsubscribes from the held accessor and drops it.
    void ResetDaoAccessor();
    // The held accessor; empty while the vault is locked.
    boost::shared_ptr<vlt::dao::IDaoAccessor> GetDaoAccessor();

private:
    // IDaoEvent: tells the listener, when it is still alive; the argument is not used.
    void OnDaoEvent(const boost::shared_ptr<vlt::dao::IDao>& dao) override;

    std::recursive_mutex m_accessorMutex;
    boost::shared_ptr<vlt::dao::IDaoAccessor> m_accessor;
    std::recursive_mutex m_listenerMutex;
    boost::weak_ptr<IDataChangeEvent> m_listener;
};

}  // namespace vlt::bl
