#include "bl/account_status_keeper.h"

#include <boost/bind/bind.hpp>

#include "bl/bl_trace.h"
#include "bl/nimb_helpers.h"
#include "nimb/agent/nimb_client.h"

namespace vlt::bl::helpers {

namespace {

using nimb::facade::INimbClient;

constexpr oxa::ITracer::TraceLevel kDebug = oxa::ITracer::kDebug;
constexpr oxa::ITracer::TraceLevel kInfo = oxa::ITracer::kInfo;

// The agent's client of the locator, or null.
oxa::objptr_t<INimbClient> FindNimbClient(oxa::IServiceLocator* locator) noexcept {
    oxa::objptr_t<INimbClient> client;
    if (!locator || locator->GetInterface(oxa::iid_of<INimbClient>, 0, client.receive()) < 0) client.reset();
    return client;
}

}  // namespace

AccountStatusKeeper::AccountStatusKeeper(oxa::IServiceLocator* serviceLocator) : ObjectRootEx(serviceLocator) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::AccountStatusKeeper");
    m_scheduler = std::make_unique<OneShotPersistentScheduler>(
        serviceLocator, boost::bind(&AccountStatusKeeper::OnTimeoutCallback, this), oxa::string8_t(kRequestTimeoutKey));
}

oxa::result_t AccountStatusKeeper::OnAccountStatusChanged(bool activated, const oxa::datetime_t&) {
    try {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::OnAccountStatusChanged");
        if (activated) {
            ClearAccountStatusRequestTimer();
        } else {
            ResetAccountStatusRequestTimer();
        }
        return oxa::sOk;
    } catch (...) {
        return ReportException(GetServiceLocator(), "AccountStatusKeeper::OnAccountStatusChanged");
    }
}

oxa::result_t AccountStatusKeeper::OnAccountCreationFailed(oxa::result_t resultCode) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::OnAccountCreationFailed, resultCode = ",
          resultCode);
    return oxa::sOk;
}

oxa::result_t AccountStatusKeeper::OnRegistrationFailed(oxa::result_t resultCode) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::OnRegistrationFailed, resultCode = ",
          resultCode);
    return oxa::sOk;
}

void AccountStatusKeeper::Subscribe() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::Subscribe");
    SubscribeSink(m_subscriber, GetServiceLocator(), static_cast<nimb::facade::INimbAccountStatusEvent*>(this));
}

void AccountStatusKeeper::Unsubscribe() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::Unsubscribe");
    UnsubscribeSink(m_subscriber);
}

void AccountStatusKeeper::StartAccountStatusRequestTimer() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::StartAccountStatusRequestTimer");
    m_scheduler->RestoreTimer();
}

oxa::result_t AccountStatusKeeper::GetAccountStatus(bool& activated) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::GetAccountStatus");
    const oxa::objptr_t<INimbClient> client = FindNimbClient(GetServiceLocator());
    if (!client) {
        Trace(GetTracer(), kInfo, VLT_BL_TRACE_SITE,
              "AccountStatusRequestScheduler::GetAccountStatus: obtaining INimbClient failed");
        return oxa::eFail;
    }
    nimb::facade::AccountActivationStatus::Type status;
    oxa::datetime_t expiryDate = 0;
    if (oxa::Failed(client->GetAccountActivationStatus(status, expiryDate))) {
        Trace(GetTracer(), kInfo, VLT_BL_TRACE_SITE,
              "AccountStatusRequestScheduler::GetAccountStatus: getting account status from nimb client failed");
        return oxa::eFail;
    }
    activated = status == nimb::facade::AccountActivationStatus::Activated;
    return oxa::sOk;
}

void AccountStatusKeeper::ResetAccountStatusRequestTimer() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::ResetAccountStatusRequestTimer");
    m_scheduler->SetTimer(oxa::datetime::GetSystemTime() + kRequestInterval);
}

void AccountStatusKeeper::ClearAccountStatusRequestTimer() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "AccountStatusKeeper::ClearAccountStatusRequestTimer");
    m_scheduler->ClearTimer();
}

// Runs on the scheduler's thread, or inside StartAccountStatusRequestTimer; a failure to
// plan the next request is traced here and goes no further, so the stored due time stays
// in the past and the request is made again at the next start.
void AccountStatusKeeper::OnTimeoutCallback() {
    try {
        Trace(GetTracer(), kInfo, VLT_BL_TRACE_SITE,
              "AccountStatusRequestScheduler::OnTimeoutCallback: request account status");
        const oxa::objptr_t<INimbClient> client = FindNimbClient(GetServiceLocator());
        if (!client) {
            Trace(GetTracer(), kInfo, VLT_BL_TRACE_SITE,
                  "AccountStatusRequestScheduler::OnTimeoutCallback: obtaining INimbClient failed");
            return;
        }
        if (oxa::Failed(client->RequestAccountStatusUpdate())) return;
        ResetAccountStatusRequestTimer();
    } catch (...) {
        (void)ReportException(GetServiceLocator(), "AccountStatusKeeper::OnTimeoutCallback");
    }
}

}  // namespace vlt::bl::helpers
