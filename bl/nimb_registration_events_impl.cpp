#include "bl/nimb_registration_events_impl.h"

#include "bl/bl_trace.h"
#include "bl/check_result.h"
#include "bl/nimb_helpers.h"
#include "code_contracts/pointer_contracts.h"
#include "nimb/agent/result_codes.h"
#include "oxa/rtl/exception.h"

namespace vlt::bl {

namespace {

using nimb::facade::connection_status;

constexpr oxa::ITracer::TraceLevel kDebug = oxa::ITracer::kDebug;

void RequireFailureCode(oxa::result_t code) {
    if (!oxa::Failed(code)) throw oxa::CheckFailedException(__FILE__, __LINE__);
}

bool IsNetworkFailure(oxa::result_t code) noexcept {
    return oxa::FacilityOf(code) == network_services::kFacility;
}

}  // namespace

registration_status::Type ToRegistrationStatus(connection_status::Type status) noexcept {
    switch (status.value()) {
        case connection_status::Unregistered:
            return registration_status::Unregistered;
        case connection_status::Unregistering:
            return registration_status::Unregistering;
        case connection_status::Connected:
            return registration_status::Connected;
        default:
            return registration_status::Connecting;
    }
}

account_creation_error::Type ToAccountCreationError(oxa::result_t code) {
    RequireFailureCode(code);
    switch (code) {
        case nimb_client::eEmailAlreadyExist:
            return account_creation_error::EmailAlreadyExists;
        case nimb_client::ePasswordNotStrong:
            return account_creation_error::PasswordNotStrong;
        case nimb_client::eInvalidRegistrationData:
            return account_creation_error::InvalidRegistrationData;
        case nimb_client::eInvalidEmailFormat:
            return account_creation_error::InvalidEmailFormat;
        case nimb_client::ePasswordBlacklisted:
            return account_creation_error::PasswordBlacklisted;
        default:
            return IsNetworkFailure(code) ? account_creation_error::NetworkError : account_creation_error::Unknown;
    }
}

registration_error::Type ToRegistrationError(oxa::result_t code) {
    RequireFailureCode(code);
    switch (code) {
        case nimb_client::eBadCredentials:
            return registration_error::BadCredentials;
        case nimb_client::eBadToken:
            return registration_error::BadToken;
        default:
            return IsNetworkFailure(code) ? registration_error::NetworkError : registration_error::Unknown;
    }
}

}  // namespace vlt::bl

namespace vlt::bl::helpers {

using code_contracts::InvariantViolationException;

// ---- RegistrationStatusEventTranslator ----

RegistrationStatusEventTranslator::RegistrationStatusEventTranslator(oxa::IServiceLocator* serviceLocator)
    : ObjectRootEx(serviceLocator) {}

oxa::result_t RegistrationStatusEventTranslator::OnConnectionStatusChanged(
    const nimb::facade::connection_status::Type& status) {
    try {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "OnConnectionStatusChanged", "New Status: ", status.value());
        const auto registrationStatusEventDispatcher =
            VLT_BL_QUERY_SERVICE(IRegistrationStatusEvent, GetServiceLocator());
        CODE_CONTRACTS_NOT_NULL(registrationStatusEventDispatcher, InvariantViolationException);
        return registrationStatusEventDispatcher->OnRegistrationStatusChanged(ToRegistrationStatus(status));
    } catch (...) {
        return ReportException(GetServiceLocator(), "RegistrationStatusEventTranslator::OnConnectionStatusChanged");
    }
}

void RegistrationStatusEventTranslator::Subscribe() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "Subscribe");
    SubscribeSink(m_subscriber, GetServiceLocator(), static_cast<nimb::facade::INimbConnectionStatusEvent*>(this));
}

void RegistrationStatusEventTranslator::Unsubscribe() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "Unsubscribe");
    UnsubscribeSink(m_subscriber);
}

// ---- AccountStatusEventTranslator ----

AccountStatusEventTranslator::AccountStatusEventTranslator(oxa::IServiceLocator* serviceLocator)
    : ObjectRootEx(serviceLocator) {}

oxa::result_t AccountStatusEventTranslator::OnAccountStatusChanged(bool activated,
                                                                   const oxa::datetime_t& expirationDate) {
    try {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "OnAccountStatusChanged", "is activated: ", activated ? 1 : 0,
              "; expiration date: ", expirationDate);
        const auto dispatcher = GetDispatcher();
        return dispatcher->OnAccountStatusChanged(activated);
    } catch (...) {
        return ReportException(GetServiceLocator(), "AccountStatusEventTranslator::OnAccountStatusChanged");
    }
}

oxa::result_t AccountStatusEventTranslator::OnAccountCreationFailed(oxa::result_t resultCode) {
    try {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "OnAccountCreationFailed", "error: ", resultCode);
        const auto dispatcher = GetDispatcher();
        return dispatcher->OnAccountCreationFailed(ToAccountCreationError(resultCode));
    } catch (...) {
        return ReportException(GetServiceLocator(), "AccountStatusEventTranslator::OnAccountCreationFailed");
    }
}

oxa::result_t AccountStatusEventTranslator::OnRegistrationFailed(oxa::result_t resultCode) {
    try {
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "OnRegistrationFailed", "error: ", resultCode);
        const auto dispatcher = GetDispatcher();
        (void)dispatcher->OnRegistrationFailed(ToRegistrationError(resultCode));
        return oxa::eFail;
    } catch (...) {
        return ReportException(GetServiceLocator(), "AccountStatusEventTranslator::OnRegistrationFailed");
    }
}

oxa::objptr_t<IAccountStatusEvent> AccountStatusEventTranslator::GetDispatcher() {
    auto accountStatusEventDispatcher = VLT_BL_QUERY_SERVICE(IAccountStatusEvent, GetServiceLocator());
    CODE_CONTRACTS_NOT_NULL(accountStatusEventDispatcher, InvariantViolationException);
    return accountStatusEventDispatcher;
}

void AccountStatusEventTranslator::Subscribe() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "Subscribe");
    SubscribeSink(m_subscriber, GetServiceLocator(), static_cast<nimb::facade::INimbAccountStatusEvent*>(this));
}

void AccountStatusEventTranslator::Unsubscribe() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "Unsubscribe");
    UnsubscribeSink(m_subscriber);
}

}  // namespace vlt::bl::helpers
