// Turns the exception in flight into a traced result code at every interface method of
// the persistent queue, so that no exception leaves the component.
#pragma once

#include "oxa/iservice_locator.h"
#include "oxa/rtl/result_codes.h"

namespace persistent_queue {

// Must be called inside a catch-all handler. Traces at level 300 through the locator's
// tracer (when it has one) and returns: the code of an oxa::ResultCodeException
// (0x8000004b for an SQLite failure), 0x8000004b for anything else.
oxa::result_t DispatchException(oxa::IServiceLocator* locator, const char* operation) noexcept;

}  // namespace persistent_queue
