#include "synchronizer/create_synchronizer.h"

#include "oxa/rtl/exception.h"
#include "oxa/rtl/result_codes.h"

namespace vlt::sync_db {

// The synchronizer itself is not part of the library yet: making one fails with 0x80000043,
// so that nothing runs without it.
boost::shared_ptr<ISynchronizer> CreateSynchronizer(oxa::IServiceLocator*, ISynchronizationCallback*,
                                                    const boost::shared_ptr<IDatabaseProvider>&) {
    throw oxa::CheckResultFailedException(__FILE__, __LINE__, oxa::eNotImplemented);
}

}  // namespace vlt::sync_db
