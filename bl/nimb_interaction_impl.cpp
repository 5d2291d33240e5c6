#include "bl/nimb_interaction_impl.h"

#include <string>

#include "bl/bl_trace.h"
#include "bl/check_result.h"
#include "bl/idatabase.h"
#include "bl/nimb_helpers.h"
#include "code_contracts/pointer_contracts.h"
#include "oxa/rtl/text_conversion.h"

namespace vlt::bl {

namespace {

using code_contracts::RequireViolationException;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr oxa::ITracer::TraceLevel kDebug = oxa::ITracer::kDebug;

// A failing call of the portal agent or the vault fails the operation with 0x8000004b; the
// callee's own code is not passed on.
void CheckCall(oxa::result_t result, const char* file, int line) {
    helpers::CheckResult(oxa::Failed(result) ? oxa::eFail : oxa::sOk, file, line);
}
#define VLT_BL_CHECK_CALL(...) CheckCall((__VA_ARGS__), __FILE__, __LINE__)

[[noreturn]] void Fail(oxa::result_t code, const char* file, int line) {
    throw oxa::CheckResultFailedException(file, line, code);
}

// A new object of ObjectT over the locator, or 0x8000004b.
template <class ObjectT>
oxa::objptr_t<ObjectT> Create(oxa::IServiceLocator* locator) {
    ObjectT* object = nullptr;
    if (oxa::Failed(ObjectT::Create(locator, &object))) Fail(oxa::eFail, __FILE__, __LINE__);
    return oxa::objptr_t<ObjectT>::adopt(object);
}

// The locator's service of I, or 0x8000004b.
template <class I>
oxa::objptr_t<I> Require(oxa::IServiceLocator* locator) {
    oxa::objptr_t<I> service;
    VLT_BL_CHECK_CALL(locator->GetInterface(oxa::iid_of<I>, 0, service.receive()));
    return service;
}

}  // namespace

NimbInteractionImpl::NimbInteractionImpl(oxa::IServiceLocator* serviceLocator) : ObjectRootEx(serviceLocator) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::NimbInteractionImpl");
}

NimbInteractionImpl::~NimbInteractionImpl() {
    FinalRelease();
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::~NimbInteractionImpl");
    try {
        if (m_accountStatusKeeper) m_accountStatusKeeper->Unsubscribe();
        if (m_registrationStatusEventTranslator) m_registrationStatusEventTranslator->Unsubscribe();
        if (m_accountStatusEventTranslator) m_accountStatusEventTranslator->Unsubscribe();
    } catch (...) {
        (void)helpers::ReportException(GetServiceLocator(), "NimbInteractionImpl::~NimbInteractionImpl");
    }
}

oxa::result_t NimbInteractionImpl::FinalConstruct() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::FinalConstruct");
    try {
        CreateListenersAndStart();
    } catch (...) {
        return helpers::ReportException(GetServiceLocator(), "NimbInteractionImpl::FinalConstruct");
    }
    oxa::objptr_t<nimb::facade::INimbOwnerIdChangedEventSubscription> subscription;
    if (oxa::Failed(GetServiceLocator()->GetInterface(oxa::iid_of<nimb::facade::INimbOwnerIdChangedEventSubscription>,
                                                      0, subscription.receive()))) {
        return oxa::sOk;
    }
    // A refusal leaves the facade without the subscription.
    (void)m_ownerIdChangedSubscriber.Subscribe(std::move(subscription), &m_ownerIdChangedSink);
    return oxa::sOk;
}

void NimbInteractionImpl::CreateListenersAndStart() {
    oxa::IServiceLocator* const locator = GetServiceLocator();
    m_accountStatusKeeper = Create<KeeperObject>(locator);
    m_accountStatusKeeper->Subscribe();
    m_registrationStatusEventTranslator = Create<RegistrationTranslatorObject>(locator);
    m_registrationStatusEventTranslator->Subscribe();
    m_accountStatusEventTranslator = Create<AccountTranslatorObject>(locator);
    m_accountStatusEventTranslator->Subscribe();
    m_nimbClient = Require<nimb::facade::INimbClient>(locator);
    m_nimbCredentialsChecker = Require<nimb::facade::INimbCredentialsChecker>(locator);
    m_accountStatusKeeper->StartAccountStatusRequestTimer();
}

void NimbInteractionImpl::FinalRelease() noexcept {
    try {
        (void)m_ownerIdChangedSubscriber.Unsubscribe();
    } catch (...) {
        (void)helpers::ReportException(GetServiceLocator(), "FinalRelease");
    }
}

// ---- INimbRegistration ----

oxa::result_t NimbInteractionImpl::CreateNewAccount(const oxa::string16_t& login, const oxa::string16_t& password,
                                                    bool adCompliance) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::CreateNewAccount");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbClient, RequireViolationException);
        CheckRegistrationPreconditions();
        VLT_BL_CHECK_CALL(m_nimbClient->CreateNewAccount(login, password, adCompliance));
        FollowRegistration();
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::CreateNewAccount");
    }
}

oxa::result_t NimbInteractionImpl::Register(const oxa::string16_t& login, const oxa::string16_t& password) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::Register");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbClient, RequireViolationException);
        CheckRegistrationPreconditions();
        VLT_BL_CHECK_CALL(m_nimbClient->Register(login, password));
        FollowRegistration();
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::Register");
    }
}

oxa::result_t NimbInteractionImpl::Unregister() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::Unregister");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbClient, RequireViolationException);
        VLT_BL_CHECK_CALL(m_nimbClient->Unregister());
        ClearAccountId();
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::Unregister");
    }
}

oxa::result_t NimbInteractionImpl::RegisterByInstallerToken(const oxa::string16_t& login,
                                                            const oxa::string8_t& userId,
                                                            const oxa::string8_t& sharedSecret) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::RegisterByInstallerToken");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbClient, RequireViolationException);
        if (login.empty() || userId.empty() || sharedSecret.empty()) Fail(oxa::eInvalidArgument, __FILE__, __LINE__);
        CheckRegistrationPreconditions();
        VLT_BL_CHECK_CALL(m_nimbClient->RegisterByInstallerToken(login, userId, sharedSecret));
        FollowRegistration();
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::RegisterByInstallerToken");
    }
}

oxa::result_t NimbInteractionImpl::CancelRegistration() {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::CancelRegistration");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbClient, RequireViolationException);
        VLT_BL_CHECK_CALL(m_nimbClient->CancelRegistration());
        ClearAccountId();
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::CancelRegistration");
    }
}

oxa::result_t NimbInteractionImpl::UnregisterOnUninstall(const UnregisterOptions& options) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::UnregisterOnUninstall");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbClient, RequireViolationException);
        nimb::facade::UnregisterOptions agentOptions;
        agentOptions.deleteAllPersistentData = options.deleteAllPersistentData;
        agentOptions.clearSharedStorageDataForCurrentProduct = options.clearSharedStorageDataForCurrentProduct;
        VLT_BL_CHECK_CALL(m_nimbClient->UnregisterOnUninstall(agentOptions));
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::UnregisterOnUninstall");
    }
}

oxa::result_t NimbInteractionImpl::VerifyAccountPassword(const oxa::string16_t& password) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::VerifyAccountPassword");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbCredentialsChecker, RequireViolationException);
        oxa::string16_t accountId;
        VLT_BL_CHECK_CALL(GetAccountId(accountId));
        const oxa::result_t checked = m_nimbCredentialsChecker->CheckCredentials(accountId, password);
        VLT_BL_CHECK_CALL(checked);
        return checked;
    } catch (...) {
        return Failure("NimbInteractionImpl::VerifyAccountPassword");
    }
}

oxa::result_t NimbInteractionImpl::GetAccountId(oxa::string16_t& accountId) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "GetAccountId");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbClient, RequireViolationException);
        {
            Lock lock(m_accountIdLock);
            accountId = m_accountId;
        }
        if (!accountId.empty()) return oxa::sOk;
        // The agent is asked without the lock; concurrent callers may both ask it, and the
        // last answer stays.
        VLT_BL_CHECK_CALL(m_nimbClient->GetNimbOwnerId(accountId));
        Lock lock(m_accountIdLock);
        m_accountId = accountId;
        return oxa::sOk;
    } catch (...) {
        return Failure("GetAccountId");
    }
}

oxa::result_t NimbInteractionImpl::GetAccountActivationStatus(bool& activated) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::GetAccountActivationStatus");
    try {
        CODE_CONTRACTS_NOT_NULL(m_accountStatusKeeper, RequireViolationException);
        VLT_BL_CHECK_CALL(m_accountStatusKeeper->GetAccountStatus(activated));
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::GetAccountActivationStatus");
    }
}

oxa::result_t NimbInteractionImpl::GetRegistrationStatus(registration_status::Type& status) {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::GetRegistrationStatus");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbClient, RequireViolationException);
        nimb::facade::connection_status::Type connectionStatus;
        VLT_BL_CHECK_CALL(m_nimbClient->GetConnectionStatus(connectionStatus));
        status = ToRegistrationStatus(connectionStatus);
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::GetRegistrationStatus");
    }
}

oxa::result_t NimbInteractionImpl::RequestAccountActivationStatusUpdate() const {
    Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "NimbInteractionImpl::RequestAccountActivationStatusUpdate");
    try {
        CODE_CONTRACTS_NOT_NULL(m_nimbClient, RequireViolationException);
        VLT_BL_CHECK_CALL(m_nimbClient->RequestAccountStatusUpdate());
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::RequestAccountActivationStatusUpdate");
    }
}

oxa::result_t NimbInteractionImpl::OnNimbOwnerIdChanged(const oxa::string16_t& ownerId) {
    try {
        std::string traced;
        (void)oxa::text::ConvertEx<oxa::text::Utf16CharConverter, oxa::text::Utf8CharConverter>(ownerId, traced);
        Trace(GetTracer(), kDebug, VLT_BL_TRACE_SITE, "OnNimbOwnerIdChanged", "(", traced, ")");
        Lock lock(m_accountIdLock);
        m_accountId = ownerId;
        return oxa::sOk;
    } catch (...) {
        return Failure("NimbInteractionImpl::OnNimbOwnerIdChanged");
    }
}

// ---- helpers ----

void NimbInteractionImpl::CheckRegistrationPreconditions() {
    nimb::facade::connection_status::Type connectionStatus;
    VLT_BL_CHECK_CALL(m_nimbClient->GetConnectionStatus(connectionStatus));
    if (connectionStatus != nimb::facade::connection_status::Unregistered) {
        Fail(oxa::eInvalidState, __FILE__, __LINE__);
    }
    const auto database = Require<IDatabase>(GetServiceLocator());
    oxa::objptr_t<IDatabaseImpl> databaseImpl;
    VLT_BL_CHECK_CALL(database->QueryInterface(oxa::iid_of<IDatabaseImpl>, databaseImpl.receive()));
    if (!databaseImpl->TryMarkDatabaseAsNotSynchronized()) Fail(oxa::eFail, __FILE__, __LINE__);
}

void NimbInteractionImpl::FollowRegistration() {
    (void)static_cast<const INimbRegistration*>(this)->RequestAccountActivationStatusUpdate();
}

void NimbInteractionImpl::ClearAccountId() {
    Lock lock(m_accountIdLock);
    m_accountId.clear();
}

oxa::result_t NimbInteractionImpl::Failure(const char* methodName) const noexcept {
    return helpers::ReportException(GetServiceLocator(), methodName);
}

}  // namespace vlt::bl
