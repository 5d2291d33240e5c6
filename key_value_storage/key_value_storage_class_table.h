// The class-id table of the key-value storage: the three storage factories and the
// data-source factory, each through a new generic class factory. Another class id sets
// *out to null and gives 0x80000043.
#pragma once

#include "oxa/iobject_factory.h"

namespace data_storage {

oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out);

}  // namespace data_storage
