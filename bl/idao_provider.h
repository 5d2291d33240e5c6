#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "dao/idao.h"

namespace vlt::bl {

// The one party that the data-access provider tells about changes made to the vault
// outside the provider's own actions (the synchronization side).
class IDataChangeEvent {
public:
    virtual ~IDataChangeEvent() = default;
    virtual void OnDataChange() = 0;
};

// The guarded action runner through which the synchronization side touches the vault: one
// action at a time, each under the data-access lock and inside one data-access transaction.
// Shared through shared pointers; not a framework object.
class IDaoProvider {
public:
    // An action: given the data-access object to work on.
    using Action = boost::function<void(const boost::shared_ptr<vlt::dao::IDao>&)>;

    virtual ~IDaoProvider() = default;

    // Runs action (bl/dao_provider_exceptions.h): DaoInaccessibleException while the vault is
    // locked, DaoLockException while another party holds the data-access lock, and
    // DaoProviderException for the data-access layer's own failures; any other exception
    // (those of the action among them) reaches the caller unchanged.
    virtual void ExecuteAction(const Action& action) = 0;
    // Sets the listener, replacing any earlier one; it is held weakly.
    virtual void SetDataChangeListener(const boost::weak_ptr<IDataChangeEvent>& listener) = 0;
    virtual void ResetDataChangeListener() = 0;
};

}  // namespace vlt::bl
