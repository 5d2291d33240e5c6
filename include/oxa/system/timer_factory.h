// The class factories of the timer's two classes (kClsidTimerWithServiceLocatorThreadPool
// and kClsidTimerWithOwnThreadPool).
#pragma once

#include "oxa/iobject_factory.h"
#include "oxa/itimer.h"

namespace oxa::services {

// The process's factory object of a timer class id, with a reference added (the factory
// lives until process exit; its AddRef and Release do nothing). Any other class id sets
// *out to null and gives 0x80000043. Each CreateInstance makes a new timer with its own
// thread.
result_t GetTimerObjectFactory(clsid_t clsid, IObjectFactory** out) noexcept;

}  // namespace oxa::services
