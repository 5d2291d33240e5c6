#pragma once

#include <boost/shared_ptr.hpp>

#include "oxa/iservice_locator.h"
#include "synchronizer/idatabase_provider.h"
#include "synchronizer/isynchronization_callback.h"
#include "synchronizer/isynchronizer.h"

namespace vlt::sync_db {

// A new synchronizer over the owner's callback (not owned; it must outlive the
// synchronizer) and database provider, subscribed to the provider and to the portal
// agent's notifications but not started.
boost::shared_ptr<ISynchronizer> CreateSynchronizer(oxa::IServiceLocator* serviceLocator,
                                                    ISynchronizationCallback* callback,
                                                    const boost::shared_ptr<IDatabaseProvider>& databaseProvider);

}  // namespace vlt::sync_db
