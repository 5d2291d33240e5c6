#include "bl/module_class_table.h"

#include "bl/database_impl.h"
#include "bl/event_dispatchers.h"
#include "bl/key_value_storage_impl.h"
#include "bl/nimb_interaction_impl.h"
#include "oxa/rtl/object.h"

namespace vlt::bl {

namespace {

template <class T>
constexpr ModuleClassRow Row(const char* name) noexcept {
    return {T::kClsid, name, &oxa::CreateClassFactory<T>};
}

// Rows of classes that are not built yet carry their ids here until they arrive.
constexpr ModuleClassRow NotBuilt(oxa::clsid_t clsid, const char* name) noexcept { return {clsid, name, nullptr}; }

constexpr ModuleClassRow kClasses[kModuleClassCount] = {
    Row<DataChangedEventsDispatcher>("vlt::bl::DataChangedEventsDispatcher"),
    Row<LocalDatabaseStateEventDispatcher>("vlt::bl::LocalDatabaseStateEventDispatcher"),
    Row<DatabaseLockEventDispatcher>("vlt::bl::DatabaseLockEventDispatcher"),
    Row<SynchronizationStatusEventDispatcher>("vlt::bl::SynchronizationStatusEventDispatcher"),
    Row<AccountStatusEventDispatcher>("vlt::bl::AccountStatusEventDispatcher"),
    Row<RegistrationStatusEventDispatcher>("vlt::bl::RegistrationStatusEventDispatcher"),
    Row<helpers::KeyValueStorageImpl>("vlt::bl::helpers::KeyValueStorageImpl"),
    // Built (wfd_info_impl.h) but not served while the form-detection library is not part of
    // the build: its row becomes Row<WfdInfoImpl> when it is.
    NotBuilt(0xc91bc93du, "vlt::bl::WfdInfoImpl"),
    Row<DatabaseImpl>("vlt::bl::DatabaseImpl"),
    Row<NimbInteractionImpl>("vlt::bl::NimbInteractionImpl"),
};

}  // namespace

const ModuleClassRow* ModuleClasses() noexcept { return kClasses; }

oxa::result_t GetModuleObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
    if (!out) return oxa::eInvalidArgument;
    for (const ModuleClassRow& row : kClasses) {
        if (row.clsid != clsid) continue;
        if (!row.makeFactory) break;
        return row.makeFactory(locator, oxa::iid_of<oxa::IObjectFactory>, reinterpret_cast<void**>(out));
    }
    *out = nullptr;
    return oxa::eNotImplemented;
}

}  // namespace vlt::bl
