// The portal agent's account-status events and their subscription, served by the portal's
// account-status dispatcher: the account's activation changed, creating a portal account
// failed, registering the device failed.
//
// A subscription calls every sink in turn under its lock and holds one reference on each
// subscribed sink until it is unsubscribed. Event interfaces add no slot of their own before
// their events (the portal's event base adds none).
#pragma once

#include "oxa/rtl/datetime.h"
#include "oxa/rtl/iobject.h"

namespace nimb::facade {

class INimbAccountStatusEvent : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x90ddb288u);

    // The account's activation, with its expiration date (framework date-time).
    virtual oxa::result_t OnAccountStatusChanged(bool activated, const oxa::datetime_t& expirationDate) = 0;
    // Creating a portal account failed with resultCode.
    virtual oxa::result_t OnAccountCreationFailed(oxa::result_t resultCode) = 0;
    // Registering the device failed with resultCode. The dispatcher hands back the last
    // non-zero answer of its sinks; the agent takes a non-zero answer as a product's wish
    // that it stop, 0 as the wish to go on.
    virtual oxa::result_t OnRegistrationFailed(oxa::result_t resultCode) = 0;

protected:
    ~INimbAccountStatusEvent() = default;
};

class INimbAccountStatusEventSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xbaa127b0u);
    using event_type = INimbAccountStatusEvent;

    virtual oxa::result_t Subscribe(INimbAccountStatusEvent* sink) = 0;
    // 0x8000004c for a sink that is not subscribed.
    virtual oxa::result_t Unsubscribe(INimbAccountStatusEvent* sink) = 0;

protected:
    ~INimbAccountStatusEventSubscription() = default;
};

}  // namespace nimb::facade
