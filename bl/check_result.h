// Failing framework calls as exceptions in the vault's business logic: a negative result
// code, or a service that the locator does not offer, becomes oxa::CheckResultFailedException
// with that code and the site of the call.
//
//   VLT_BL_CHECK_RESULT(storage->Flush());
//   auto scheduler = VLT_BL_QUERY_SERVICE(oxa::scheduler::IScheduler, locator);
#pragma once

#include "oxa/iservice_locator.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"

namespace vlt::bl::helpers {

inline void CheckResult(oxa::result_t result, const char* file, int line) {
    if (result < 0) throw oxa::CheckResultFailedException(file, line, result);
}

// The locator's service of interface I; a null locator counts as 0x80000046.
template <class I>
oxa::objptr_t<I> QueryService(oxa::IServiceLocator* locator, const char* file, int line) {
    oxa::objptr_t<I> service;
    CheckResult(locator ? locator->GetInterface(oxa::iid_of<I>, 0, service.receive()) : oxa::eInvalidArgument, file,
                line);
    return service;
}

}  // namespace vlt::bl::helpers

#define VLT_BL_CHECK_RESULT(...) ::vlt::bl::helpers::CheckResult((__VA_ARGS__), __FILE__, __LINE__)
#define VLT_BL_QUERY_SERVICE(Interface, locator) \
    ::vlt::bl::helpers::QueryService<Interface>((locator), __FILE__, __LINE__)
