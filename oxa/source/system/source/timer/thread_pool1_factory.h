// The class factory of ThreadPool1 (kClsidThreadPool1), taken from this module's own
// classes rather than from a service locator, for timers that make a private pool.
#pragma once

#include "oxa/iobject_factory.h"

namespace oxa::services::detail {

result_t GetThreadPool1Factory(IServiceLocator* locator, IObjectFactory** out) noexcept;

}  // namespace oxa::services::detail
