// The vault's cloud synchronization as its clients see it: the status of the last run, the
// time of the last successful one, a request to synchronize now, and the switch that turns
// synchronization on or off across restarts. Remoted to the vault's clients.
#pragma once

#include "bl/vault_event_types.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/iobject.h"

namespace vlt::bl {

class ISynchronizationContext : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x5a658bfcu);

    // 0 and the status of the last run or password check.
    virtual oxa::result_t GetSynchronizationStatus(synchronization_status::Type& status) = 0;
    // 0 and the framework date-time of the last successful run; 0x8000004b (time 0) when
    // there was none.
    virtual oxa::result_t GetLastSuccessfulSyncTime(oxa::datetime_t& time) = 0;
    // Asks the synchronizer to fetch cloud changes and run now; 0 at once.
    virtual oxa::result_t Sycnhronize() = 0;
    // Stores the switch as on and starts synchronization: 0, or 0x8000004b when the switch
    // could not be stored (nothing else is done then).
    virtual oxa::result_t EnableSynchronization() = 0;
    // Stores the switch as off and stops synchronization: 0, or 0x8000004b as above.
    virtual oxa::result_t DisableSynchronization() = 0;
    // 0 and the switch.
    virtual oxa::result_t IsSynchronizationEnabled(bool& enabled) = 0;

protected:
    ~ISynchronizationContext() = default;
};

}  // namespace vlt::bl
