// The descriptors of the small values that vault calls hand back or take besides the
// entities: the unlocking result, the counts of active entries and the unregistration
// options. The 32-bit members travel as int32, the options as bools.
#include "bl/idatabase.h"
#include "bl/idatabase_context.h"
#include "bl/inimb_registration.h"

using oxa::sertype::kInt32;

OXA_SER_DEFINE(vlt::bl::UnlockingResult, "UnlockingResult", OXA_SER_FIELD_CODE(localDatabaseUnlockingResult, kInt32),
               OXA_SER_FIELD_CODE(cloudDatabaseUnlockingResult, kInt32));

OXA_SER_DEFINE(vlt::bl::ActiveEntitiesNumber, "ActiveEntitiesNumber", OXA_SER_FIELD_CODE(activeAccountsNumber, kInt32),
               OXA_SER_FIELD_CODE(activeIdentitiesNumber, kInt32));

OXA_SER_DEFINE(vlt::bl::UnregisterOptions, "UnregisterOptions", OXA_SER_FIELD(deleteAllPersistentData),
               OXA_SER_FIELD(clearSharedStorageDataForCurrentProduct));
