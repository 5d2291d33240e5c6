// The portal agent's connection-status event and its subscription, served by the portal's
// connection-status dispatcher: the agent's registration state changed.
//
// A subscription calls every sink in turn under its lock and holds one reference on each
// subscribed sink until it is unsubscribed.
#pragma once

#include "nimb/agent/nimb_client.h"
#include "oxa/rtl/iobject.h"

namespace nimb::facade {

class INimbConnectionStatusEvent : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x069c379eu);

    virtual oxa::result_t OnConnectionStatusChanged(const connection_status::Type& status) = 0;

protected:
    ~INimbConnectionStatusEvent() = default;
};

class INimbConnectionStatusEventSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x97c5a15bu);
    using event_type = INimbConnectionStatusEvent;

    virtual oxa::result_t Subscribe(INimbConnectionStatusEvent* sink) = 0;
    // 0x8000004c for a sink that is not subscribed.
    virtual oxa::result_t Unsubscribe(INimbConnectionStatusEvent* sink) = 0;

protected:
    ~INimbConnectionStatusEventSubscription() = default;
};

}  // namespace nimb::facade
