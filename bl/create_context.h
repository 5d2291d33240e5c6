#pragma once

#include "bl/idatabase_distributor.h"
#include "oxa/iservice_locator.h"
#include "oxa/rtl/iobject.h"

namespace vlt::bl {

// A new entity context Impl (a ContextBase over I) built with serviceLocator and bound to
// databaseDistributor, holding the one reference that is returned. When the binding fails
// the new context is destroyed and the exception goes on.
template <class I, class Impl>
oxa::objptr_t<Impl> CreateContext(oxa::IServiceLocator* serviceLocator, IDatabaseDistributor* databaseDistributor) {
    oxa::objptr_t<Impl> context(new Impl(serviceLocator));
    context->SetDatabaseDistributor(databaseDistributor);
    return context;
}

}  // namespace vlt::bl
