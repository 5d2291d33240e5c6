#pragma once

#include "bl/idatabase_distributor.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/simple_object_base.h"

namespace vlt::bl {

// The base of every entity context: a framework object answering 0 and the interface I,
// with the allocator, the tracer and the service locator taken from the creating locator
// (GetInterfaceException when either of the first two is missing), a reference count that
// starts at 0, and the database distributor through which the context reaches the data.
// Impl is the implementing class.
template <class I, class Impl>
class ContextBase : public oxa::SimpleObjectBase<oxa::AllocatorTracerLocatorStrategy, I> {
public:
    explicit ContextBase(oxa::IServiceLocator* serviceLocator)
        : oxa::SimpleObjectBase<oxa::AllocatorTracerLocatorStrategy, I>(serviceLocator) {}

    // Binds the context to its distributor, once: a null distributor, or a second binding,
    // is a require violation (NullPointerException, NotNullPointerException) that leaves the
    // context as it was.
    void SetDatabaseDistributor(IDatabaseDistributor* databaseDistributor) {
        CODE_CONTRACTS_NOT_NULL(databaseDistributor, code_contracts::RequireViolationException);
        CODE_CONTRACTS_IS_NULL(m_databaseDistributor, code_contracts::RequireViolationException);
        m_databaseDistributor = oxa::objptr_t<IDatabaseDistributor>(databaseDistributor);
    }

    // The distributor; a require violation (NullPointerException) while the context is not
    // bound.
    const oxa::objptr_t<IDatabaseDistributor>& GetDatabaseDistributor() const {
        return CODE_CONTRACTS_NOT_NULL(m_databaseDistributor, code_contracts::RequireViolationException);
    }

protected:
    oxa::objptr_t<IDatabaseDistributor> m_databaseDistributor;
};

}  // namespace vlt::bl
