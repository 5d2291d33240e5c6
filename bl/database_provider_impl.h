#pragma once

#include <mutex>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "bl/idao_provider.h"
#include "synchronizer/idatabase_provider.h"

namespace vlt::bl {

// The synchronizer's way into the vault: its changes run one at a time through the
// data-access provider (under the data-access lock, inside one data-access transaction),
// and the changes that the provider reports as made by others go on to the synchronizer's
// change handler.
//
// Always owned by a boost::shared_ptr (made with boost::make_shared): Init registers the
// object with the data-access provider as a weak listener.
//
// Locking: the action mutex is held for the whole of Update, Init and Deinit, so the
// synchronizer's changes never overlap and Init and Deinit wait for a running one; it comes
// before the data-access provider's own mutex. The listener mutex is held while the change
// handler is called, so Unsubscribe waits for a notice being delivered; it is taken on the
// data-access provider's notifying thread, after that provider's listener mutex.
class DatabaseProviderImpl : public vlt::sync_db::IDatabaseProvider,
                             public IDataChangeEvent,
                             public boost::enable_shared_from_this<DatabaseProviderImpl> {
public:
    DatabaseProviderImpl() = default;
    // Deinit.
    ~DatabaseProviderImpl() override;
    DatabaseProviderImpl(const DatabaseProviderImpl&) = delete;
    DatabaseProviderImpl& operator=(const DatabaseProviderImpl&) = delete;

    // Keeps daoProvider and becomes its data-change listener. Require violations: a
    // provider set already, a null daoProvider; boost::bad_weak_ptr when this object is not
    // owned by a shared pointer.
    void Init(const boost::shared_ptr<IDaoProvider>& daoProvider);
    // Stops listening to the data-access provider (which is kept).
    void Deinit();

    // IDatabaseProvider. Update: Succeeded after the function ran, DatabaseInaccessible
    // while the vault is locked, DatabaseLocked while another party holds the data-access
    // lock, DatabaseError for other failures of the data-access layer; the function's own
    // exceptions, and a require violation without Init, reach the caller.
    vlt::sync_db::database_update_result::Type Update(const Function& function) override;
    void Subscribe(vlt::sync_db::IDatabaseChangeEvent* handler) override;
    void Unsubscribe() override;
    void NotifyDatabaseChanged() override;

    // IDataChangeEvent: NotifyDatabaseChanged.
    void OnDataChange() override;

private:
    std::recursive_mutex m_actionMutex;
    boost::shared_ptr<IDaoProvider> m_daoProvider;
    std::recursive_mutex m_listenerMutex;
    vlt::sync_db::IDatabaseChangeEvent* m_changeHandler = nullptr;
};

}  // namespace vlt::bl
