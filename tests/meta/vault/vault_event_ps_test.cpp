// The vault's six event families across processes, through the proxies and stubs that the
// module's registration table makes: a client subscribes its own sink through
// the proxy of the agent's dispatcher, the agent's events come back over the link to that
// sink with their values, the same sink subscribed twice is listed once and unsubscribing
// ends both the delivery and the agent's proxy of the sink; the sink travels as a handle of
// the event interface, a null sink as null; the stubs refuse method numbers beyond their
// interfaces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bl/event_dispatchers.h"
#include "bl/event_sink_test_support.h"
#include "oxa/rtl/object.h"
#include "vault_ps_link.h"

namespace {

using namespace vlt::bl;
using vlt::bl::test::CallLog;
using vlt::bl::test::RecordingSink;
using vlt::meta::test::VaultLink;
using Log = std::vector<std::string>;

VaultLink MakeLink() {
    return VaultLink({oxa::iid_of<IDatabaseLockEvent>, oxa::iid_of<IDatabaseLockEventSubscription>,
                      oxa::iid_of<ILocalDatabaseStateEvent>, oxa::iid_of<ILocalDatabaseStateEventSubscription>,
                      oxa::iid_of<IDataChangedEvents>, oxa::iid_of<IDataChangedEventsSubscription>,
                      oxa::iid_of<ISynchronizationStatusEvent>, oxa::iid_of<ISynchronizationStatusEventSubscription>,
                      oxa::iid_of<IRegistrationStatusEvent>, oxa::iid_of<IRegistrationStatusEventSubscription>,
                      oxa::iid_of<IAccountStatusEvent>, oxa::iid_of<IAccountStatusEventSubscription>});
}

// One event family as the tests drive it: the agent's dispatcher made in a process, and
// its events fired through its event face.
struct Family {
    const char* name;
    // A new dispatcher of the family in the locator's process, as its subscription face.
    std::function<oxa::IObject*(oxa::IServiceLocator*)> makeDispatcher;
    std::function<oxa::result_t(VaultLink&, oxa::IObject* dispatcher, RecordingSink* sink, bool subscribe)> call;
    // Fires every event of the family once in method order; what a sink logs for them.
    std::function<void(oxa::IObject* dispatcher)> fireAll;
    Log logged;
};

template <class Subscription, class Dispatcher>
Family Make(const char* name, std::function<void(typename Subscription::event_type*)> fire, Log logged) {
    using Event = typename Subscription::event_type;
    return {name,
            [](oxa::IServiceLocator* locator) -> oxa::IObject* {
                oxa::Object<Dispatcher, oxa::LocatorObjectFactory>* made = nullptr;
                EXPECT_EQ((oxa::Object<Dispatcher, oxa::LocatorObjectFactory>::Create(locator, &made)), oxa::sOk);
                return static_cast<Subscription*>(made);
            },
            [](VaultLink& link, oxa::IObject* dispatcher, RecordingSink* sink, bool subscribe) {
                // The client's proxy of the agent's subscription face.
                const oxa::objptr_t<Subscription> proxy = link.Connect(static_cast<Subscription*>(dispatcher));
                Event* event = sink ? static_cast<Event*>(sink) : nullptr;
                return subscribe ? proxy->Subscribe(event) : proxy->Unsubscribe(event);
            },
            [fire](oxa::IObject* dispatcher) {
                fire(static_cast<Event*>(static_cast<Dispatcher*>(static_cast<Subscription*>(dispatcher))));
            },
            std::move(logged)};
}

const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        Make<IDataChangedEventsSubscription, DataChangedEventsDispatcher>(
            "data changed", [](IDataChangedEvents* e) { e->OnDataChanged(); }, {"OnDataChanged()"}),
        Make<ILocalDatabaseStateEventSubscription, LocalDatabaseStateEventDispatcher>(
            "local database state",
            [](ILocalDatabaseStateEvent* e) {
                e->OnLocked();
                e->OnUnlocked();
                e->OnLocked();
            },
            {"OnLocked()", "OnUnlocked()", "OnLocked()"}),
        Make<IDatabaseLockEventSubscription, DatabaseLockEventDispatcher>(
            "database lock",
            [](IDatabaseLockEvent* e) {
                e->OnDatabaseUnlocked();
                e->OnDatabaseLocked();
            },
            {"OnDatabaseUnlocked()", "OnDatabaseLocked()"}),
        Make<ISynchronizationStatusEventSubscription, SynchronizationStatusEventDispatcher>(
            "synchronization status",
            [](ISynchronizationStatusEvent* e) {
                e->OnSynchronizationStarted();
                e->OnSynchronizationFinished(synchronization_status::DatabaseFailure, true);
                e->OnSynchronizationFinished(synchronization_status::Type::from_value(0xfffffff0u), false);
                e->OnDownloadFailed();
            },
            {"OnSynchronizationStarted()", "OnSynchronizationFinished(5,true)",
             "OnSynchronizationFinished(4294967280,false)", "OnDownloadFailed()"}),
        Make<IAccountStatusEventSubscription, AccountStatusEventDispatcher>(
            "account status",
            [](IAccountStatusEvent* e) {
                e->OnAccountStatusChanged(false);
                e->OnAccountStatusChanged(true);
                e->OnAccountCreationFailed(account_creation_error::PasswordBlacklisted);
                e->OnRegistrationFailed(registration_error::Type::from_value(0x80000000u));
            },
            {"OnAccountStatusChanged(false)", "OnAccountStatusChanged(true)", "OnAccountCreationFailed(6)",
             "OnRegistrationFailed(2147483648)"}),
        Make<IRegistrationStatusEventSubscription, RegistrationStatusEventDispatcher>(
            "registration status",
            [](IRegistrationStatusEvent* e) {
                e->OnRegistrationStatusChanged(registration_status::Unregistering);
                e->OnRegistrationStatusChanged(registration_status::Type::from_value(7));
            },
            {"OnRegistrationStatusChanged(3)", "OnRegistrationStatusChanged(7)"}),
    };
    return families;
}

Log Prefixed(const std::string& sink, const Log& entries) {
    Log out;
    for (const std::string& e : entries) out.push_back(sink + "." + e);
    return out;
}

TEST(VaultEventProxies, AgentEventsReachTheClientSinkOnceUntilItUnsubscribes) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        VaultLink link = MakeLink();
        CallLog log;
        RecordingSink sink("client", log);
        oxa::IObject* dispatcher = family.makeDispatcher(&link.server.process.locator);
        ASSERT_NE(dispatcher, nullptr);

        // Subscribing twice lists the sink once: the second request brings the same proxy.
        EXPECT_EQ(family.call(link, dispatcher, &sink, true), oxa::sOk);
        EXPECT_EQ(family.call(link, dispatcher, &sink, true), oxa::sOk);
        EXPECT_GT(sink.refs, 0);  // exported by the client while the agent holds its proxy
        family.fireAll(dispatcher);
        EXPECT_EQ(log.Take(), Prefixed("client", family.logged));

        // Unsubscribing with the same sink finds it: nothing more arrives, and the agent's
        // proxy ends, which gives the client's export back.
        EXPECT_EQ(family.call(link, dispatcher, &sink, false), oxa::sOk);
        family.fireAll(dispatcher);
        EXPECT_TRUE(log.Take().empty());
        EXPECT_EQ(sink.refs, 0);

        // A sink that was never subscribed: 0 and nothing changes.
        RecordingSink stranger("stranger", log);
        EXPECT_EQ(family.call(link, dispatcher, &stranger, false), oxa::sOk);
        EXPECT_EQ(stranger.refs, 0);
        dispatcher->Release();
    }
}

TEST(VaultEventProxies, SinkResultAndFailureComeBackToTheAgent) {
    // The agent's call of a remote sink returns the sink's own code, or the engine's when
    // the subscriber's connection has gone.
    VaultLink link = MakeLink();
    CallLog log;
    RecordingSink sink("client", log);
    const oxa::objptr_t<IRegistrationStatusEvent> proxy =
        link.server.ImportFrom<IRegistrationStatusEvent>(link.client, &sink);
    sink.result = oxa::eInvalidState;
    EXPECT_EQ(proxy->OnRegistrationStatusChanged(registration_status::Connected), oxa::eInvalidState);
    link.server.closed = true;
    EXPECT_EQ(proxy->OnRegistrationStatusChanged(registration_status::Connected), oxa::eConnectionClosing);
    EXPECT_EQ(log.Take(), (Log{"client.OnRegistrationStatusChanged(2)"}));
    link.server.closed = false;
}

// A subscription interface S served by a recorder of the sink pointers it receives.
template <class S>
class RecordingSubscription : public oxa::test::Counted<S> {
public:
    using Event = typename S::event_type;
    oxa::result_t Subscribe(Event* sink) override { return Record(sink); }
    oxa::result_t Unsubscribe(Event* sink) override { return Record(sink); }

    std::vector<Event*> received;
    oxa::result_t result = oxa::eInvalidState;

private:
    oxa::result_t Record(Event* sink) {
        received.push_back(sink);
        return result;
    }
};

template <class S>
void ExpectNullSinkTravelsAsNull(VaultLink& link) {
    SCOPED_TRACE(testing::Message() << std::hex << oxa::iid_of<S>);
    RecordingSubscription<S> served;
    {
        const oxa::objptr_t<S> proxy = link.Connect<S>(&served);
        EXPECT_EQ(proxy->Subscribe(nullptr), oxa::eInvalidState);
        EXPECT_EQ(proxy->Unsubscribe(nullptr), oxa::eInvalidState);
    }
    EXPECT_EQ(served.received, (std::vector<typename S::event_type*>{nullptr, nullptr}));
}

TEST(VaultEventProxies, NullSinkArrivesAsNullWithTheServedResult) {
    VaultLink link = MakeLink();
    ExpectNullSinkTravelsAsNull<IDataChangedEventsSubscription>(link);
    ExpectNullSinkTravelsAsNull<ILocalDatabaseStateEventSubscription>(link);
    ExpectNullSinkTravelsAsNull<IDatabaseLockEventSubscription>(link);
    ExpectNullSinkTravelsAsNull<ISynchronizationStatusEventSubscription>(link);
    ExpectNullSinkTravelsAsNull<IAccountStatusEventSubscription>(link);
    ExpectNullSinkTravelsAsNull<IRegistrationStatusEventSubscription>(link);
}

// With no factory for the event interface in the subscriber's process, its sink cannot be
// exported: the call fails before it is sent (a sink exported under the subscription's own
// id would have gone through).
template <class S>
void ExpectSinkExportedAsTheEventInterface() {
    SCOPED_TRACE(testing::Message() << std::hex << oxa::iid_of<S>);
    CallLog log;
    RecordingSink sink("client", log);
    RecordingSubscription<S> served;
    VaultLink link({oxa::iid_of<S>});
    const oxa::objptr_t<S> proxy = link.Connect<S>(&served);
    EXPECT_EQ(proxy->Subscribe(&sink), oxa::eRemoteCallFailed);
    EXPECT_EQ(proxy->Unsubscribe(&sink), oxa::eRemoteCallFailed);
    EXPECT_TRUE(served.received.empty());
    EXPECT_EQ(sink.refs, 0);
}

TEST(VaultEventProxies, SinkTravelsAsAHandleOfTheEventInterface) {
    ExpectSinkExportedAsTheEventInterface<IDataChangedEventsSubscription>();
    ExpectSinkExportedAsTheEventInterface<ILocalDatabaseStateEventSubscription>();
    ExpectSinkExportedAsTheEventInterface<IDatabaseLockEventSubscription>();
    ExpectSinkExportedAsTheEventInterface<ISynchronizationStatusEventSubscription>();
    ExpectSinkExportedAsTheEventInterface<IAccountStatusEventSubscription>();
    ExpectSinkExportedAsTheEventInterface<IRegistrationStatusEventSubscription>();
}

template <class I>
void ExpectRefusalsBeyond(VaultLink& link, I* served, std::uint32_t methods) {
    SCOPED_TRACE(testing::Message() << std::hex << oxa::iid_of<I>);
    const oxa::objptr_t<oxa::IObjectStub2> stub = link.StubOf<I>(served);
    ASSERT_TRUE(stub);
    EXPECT_EQ(link.Invoke(stub.get(), methods, {0x01, 0x00}), oxa::eMethodNotFound);
    // The remote QueryInterface needs four bytes of interface id.
    EXPECT_EQ(link.Invoke(stub.get(), 1000, {0x01, 0x02, 0x03}), oxa::eRemoteCallFailed);
}

TEST(VaultEventProxies, StubsRefuseNumbersBeyondTheirMethods) {
    VaultLink link = MakeLink();
    CallLog log;
    RecordingSink sink("served", log);
    ExpectRefusalsBeyond<IDataChangedEvents>(link, &sink, 1);
    ExpectRefusalsBeyond<ILocalDatabaseStateEvent>(link, &sink, 2);
    ExpectRefusalsBeyond<IDatabaseLockEvent>(link, &sink, 2);
    ExpectRefusalsBeyond<ISynchronizationStatusEvent>(link, &sink, 3);
    ExpectRefusalsBeyond<IAccountStatusEvent>(link, &sink, 3);
    ExpectRefusalsBeyond<IRegistrationStatusEvent>(link, &sink, 1);
    // Every subscription interface has Subscribe and Unsubscribe only.
    RecordingSubscription<IDataChangedEventsSubscription> dataChanged;
    RecordingSubscription<ILocalDatabaseStateEventSubscription> localState;
    RecordingSubscription<IDatabaseLockEventSubscription> databaseLock;
    RecordingSubscription<ISynchronizationStatusEventSubscription> synchronization;
    RecordingSubscription<IAccountStatusEventSubscription> account;
    RecordingSubscription<IRegistrationStatusEventSubscription> registration;
    ExpectRefusalsBeyond<IDataChangedEventsSubscription>(link, &dataChanged, 2);
    ExpectRefusalsBeyond<ILocalDatabaseStateEventSubscription>(link, &localState, 2);
    ExpectRefusalsBeyond<IDatabaseLockEventSubscription>(link, &databaseLock, 2);
    ExpectRefusalsBeyond<ISynchronizationStatusEventSubscription>(link, &synchronization, 2);
    ExpectRefusalsBeyond<IAccountStatusEventSubscription>(link, &account, 2);
    ExpectRefusalsBeyond<IRegistrationStatusEventSubscription>(link, &registration, 2);
    EXPECT_TRUE(dataChanged.received.empty() && localState.received.empty() && databaseLock.received.empty() &&
                synchronization.received.empty() && account.received.empty() && registration.received.empty());
    EXPECT_TRUE(log.Take().empty());
}

}  // namespace
