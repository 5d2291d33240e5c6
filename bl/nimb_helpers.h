// Helpers shared by the vault's listeners of the portal agent (the cloud-account facade, its
// event translators and the account status keeper).
#pragma once

#include <utility>

#include "bl/check_result.h"
#include "bl/exception_dispatching.h"
#include "oxa/rtl/scoped_subscriber.h"

namespace vlt::bl::helpers {

// Takes Subscription from the locator into subscriber and subscribes sink through it. A
// locator without it, or a refusal (the subscription is then dropped), throws
// oxa::CheckResultFailedException with the failing code.
template <class Subscription, class Sink>
void SubscribeSink(oxa::ScopedSubscriber<Subscription, Sink>& subscriber, oxa::IServiceLocator* locator,
                   Sink* sink) {
    auto subscription = VLT_BL_QUERY_SERVICE(Subscription, locator);
    VLT_BL_CHECK_RESULT(subscriber.Subscribe(std::move(subscription), sink));
}

// Ends the subscription (nothing when there is none); a failing Unsubscribe throws
// oxa::CheckResultFailedException with its code.
template <class Subscription, class Sink>
void UnsubscribeSink(oxa::ScopedSubscriber<Subscription, Sink>& subscriber) {
    VLT_BL_CHECK_RESULT(subscriber.Unsubscribe());
}

// Called inside a catch block at the boundary of an interface method: traces the exception
// in flight as ManageContextException does and returns its code (0x8000004b when it carries
// none, or when even the report fails). Never throws.
inline oxa::result_t ReportException(oxa::IServiceLocator* locator, const char* methodName) noexcept {
    try {
        return ManageContextException(locator, oxa::string8_t(methodName));
    } catch (...) {
        return oxa::eFail;
    }
}

}  // namespace vlt::bl::helpers
