// The frame of the entity contexts' methods that never let an exception out: an entry line
// at level 800 ("bl\t[file:line] " and the method's trace name), then the method's body in
// a catch-all, where every failure becomes a result code through ManageContextException
// (traced at level 300 under the failure name). The body raises its own failures as
// oxa::CheckResultFailedException with the code to answer.
//
//   return RunGuarded(*this, VLT_BL_TRACE_SITE, "WebAccountManagerImpl::GetAllWebAccounts", [&] {
//       const auto database = RequireDatabase(GetDatabaseDistributor()->GetCurrentAccountsDatabase());
//       ThrowIfFailed(WebAccounts::GetAllEntities(database, accounts));
//       return oxa::sOk;
//   });
#pragma once

#include <utility>

#include <boost/shared_ptr.hpp>

#include "bl/bl_trace.h"
#include "bl/exception_dispatching.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

// The context is asked for GetTracer() (the entry line) and GetServiceLocator() (the failure
// line); a context makes both public with `using ContextBase::GetTracer;` and
// `using ContextBase::GetServiceLocator;`.

// body() inside the catch-all; failureName names the method in the failure line.
template <class Context, class Body>
oxa::result_t RunGuardedWithoutEntryTrace(const Context& context, const char* failureName, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return ManageContextException(context.GetServiceLocator(), oxa::string8_t(failureName));
    }
}

// The entry line for traceName at site, then body() inside the catch-all, which names the
// method by failureName (traceName when it is null).
template <class Context, class Body>
oxa::result_t RunGuarded(const Context& context, const TraceSite& site, const char* traceName, Body&& body,
                         const char* failureName = nullptr) {
    Trace(context.GetTracer(), oxa::ITracer::kDebug, site, traceName);
    return RunGuardedWithoutEntryTrace(context, failureName ? failureName : traceName, std::forward<Body>(body));
}

// Raises code as the failure of the method in the frame.
[[noreturn]] inline void Fail(oxa::result_t code) { throw oxa::CheckResultFailedException(__FILE__, __LINE__, code); }

// The database that the distributor gave (a copy, held by the caller to the end of the
// call); none (no vault open, or no transaction open where one is needed) fails the method
// with 0x8000006a.
template <class Database>
boost::shared_ptr<Database> RequireDatabase(boost::shared_ptr<Database> database) {
    if (!database) Fail(oxa::eInvalidState);
    return database;
}

// A negative result of an entity operation fails the method with 0x8000004b; the
// operation's own code is not handed on.
inline void ThrowIfFailed(oxa::result_t result) {
    if (result < 0) Fail(oxa::eFail);
}

}  // namespace vlt::bl
