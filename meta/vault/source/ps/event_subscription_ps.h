// The proxy and the stub shared by every subscription interface of the vault's event
// families (vault_events.h): Subscribe (0) and Unsubscribe (1), each with one sink that
// travels as a stub handle of the family's event interface S::event_type, never of S
// itself. A null sink travels as handle 0 and reaches the served object as null.
//
// The sink goes the other way round from the call: the subscriber's stub registry exports
// it, the serving side receives a proxy of it for the call. The proxy's reference ends with
// the call, so a dispatcher that keeps the sink takes its own; exporting the same sink again
// gives the same handle, and the serving side's registry the same proxy while it lives, so
// Unsubscribe finds the sink that Subscribe listed.
#pragma once

#include "oxa/remoting/marshalling.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/stub_base.h"

namespace vlt::meta {

template <class S>
class SubscriptionProxy : public oxa::remoting::ProxyFor<S> {
public:
    using Event = typename S::event_type;

    oxa::result_t Subscribe(Event* sink) override {
        return this->template CallMethod<0, oxa::remoting::InObject<Event>>(sink);
    }
    oxa::result_t Unsubscribe(Event* sink) override {
        return this->template CallMethod<1, oxa::remoting::InObject<Event>>(sink);
    }
};

template <class S>
class SubscriptionStub : public oxa::remoting::StubBase<S, oxa::remoting::NoController<S>> {
public:
    using Event = typename S::event_type;
    using methods = oxa::remoting::MethodList<oxa::remoting::Method<&S::Subscribe, oxa::remoting::InObject<Event>>,
                                              oxa::remoting::Method<&S::Unsubscribe, oxa::remoting::InObject<Event>>>;
};

}  // namespace vlt::meta
