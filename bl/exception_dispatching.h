// How the vault's business logic reports the exception that ends one of its operations.
#pragma once

#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

// The locator's tracer into tracer (emptied first); a locator that has none throws
// oxa::CheckResultFailedException with the locator's code.
void QueryTracer(oxa::objptr_t<oxa::ITracer>& tracer, oxa::IServiceLocator* serviceLocator);

// Called inside a catch block: traces the exception in flight at level 300 as "bl", a tab,
// methodName and then
//   "() " and the display text        for an oxa::ResultCodeException (and derived classes),
//   "() oxa::Exception " and the text for any other framework exception,
//   "() std::exception " and what()   for a standard exception (contract violations too),
//   "() Unknown exception"            for anything else,
// and returns the exception's result code for a result-code exception, else 0x8000004b.
// Without a tracer in the locator nothing is traced and QueryTracer's exception leaves.
oxa::result_t ManageContextException(oxa::IServiceLocator* serviceLocator, const oxa::string8_t& methodName);

}  // namespace vlt::bl
