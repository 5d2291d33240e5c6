// The portal agent's owner-id event and its subscription, served by the portal's owner-id
// dispatcher: the portal account id of the device's owner changed.
//
// A subscription calls every sink in turn under its lock and holds one reference on each
// subscribed sink until it is unsubscribed.
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace nimb::facade {

class INimbOwnerIdChangedEvent : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xc9626655u);

    virtual oxa::result_t OnNimbOwnerIdChanged(const oxa::string16_t& ownerId) = 0;

protected:
    ~INimbOwnerIdChangedEvent() = default;
};

class INimbOwnerIdChangedEventSubscription : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x6638af12u);
    using event_type = INimbOwnerIdChangedEvent;

    virtual oxa::result_t Subscribe(INimbOwnerIdChangedEvent* sink) = 0;
    // 0x8000004c for a sink that is not subscribed.
    virtual oxa::result_t Unsubscribe(INimbOwnerIdChangedEvent* sink) = 0;

protected:
    ~INimbOwnerIdChangedEventSubscription() = default;
};

}  // namespace nimb::facade
