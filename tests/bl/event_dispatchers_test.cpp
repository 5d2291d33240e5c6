// The vault's six event dispatchers, made through the module's class factories: both faces
// of one object, delivery of every event method to every sink in subscription order with
// the arguments unchanged, the rules of the sink list, changes of the list and nested
// events during a delivery, a sink that throws, and publisher and listener meeting at one
// instance through a locator.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bl/event_dispatchers.h"
#include "bl/module_class_table.h"
#include "event_sink_test_support.h"
#include "oxa/rtl/module_counter.h"
#include "support/service_locator.h"

namespace {

using vlt::bl::test::CallLog;
using vlt::bl::test::RecordingSink;
using Log = std::vector<std::string>;

// One event family as the tests drive it through untyped faces.
struct Family {
    const char* name;
    oxa::clsid_t clsid;
    oxa::iid_t subscriptionIid;
    oxa::iid_t eventIid;
    std::function<oxa::result_t(void* subscription, RecordingSink* sink)> subscribe;
    std::function<oxa::result_t(void* subscription, RecordingSink* sink)> unsubscribe;
    // Fires every event method of the family once, in slot order; the results in order.
    std::function<std::vector<oxa::result_t>(void* event)> fireAll;
    // What one sink logs for fireAll, in order.
    std::vector<std::string> methods;
};

template <class Subscription>
Family MakeFamily(const char* name, oxa::clsid_t clsid,
                  std::function<std::vector<oxa::result_t>(typename Subscription::event_type*)> fire,
                  std::vector<std::string> methods) {
    using Event = typename Subscription::event_type;
    return {name,
            clsid,
            oxa::iid_of<Subscription>,
            oxa::iid_of<Event>,
            [](void* s, RecordingSink* sink) {
                return static_cast<Subscription*>(s)->Subscribe(sink ? static_cast<Event*>(sink) : nullptr);
            },
            [](void* s, RecordingSink* sink) {
                return static_cast<Subscription*>(s)->Unsubscribe(sink ? static_cast<Event*>(sink) : nullptr);
            },
            [fire](void* e) { return fire(static_cast<Event*>(e)); },
            std::move(methods)};
}

const std::vector<Family>& Families() {
    using namespace vlt::bl;
    static const std::vector<Family> families = {
        MakeFamily<IDataChangedEventsSubscription>(
            "data changed", 0x6fe3722cu, [](IDataChangedEvents* e) { return std::vector{e->OnDataChanged()}; },
            {"OnDataChanged()"}),
        MakeFamily<ILocalDatabaseStateEventSubscription>(
            "local database state", 0x7acb3c2du,
            [](ILocalDatabaseStateEvent* e) { return std::vector{e->OnLocked(), e->OnUnlocked()}; },
            {"OnLocked()", "OnUnlocked()"}),
        MakeFamily<IDatabaseLockEventSubscription>(
            "database lock", 0xa341fac1u,
            [](IDatabaseLockEvent* e) { return std::vector{e->OnDatabaseLocked(), e->OnDatabaseUnlocked()}; },
            {"OnDatabaseLocked()", "OnDatabaseUnlocked()"}),
        MakeFamily<ISynchronizationStatusEventSubscription>(
            "synchronization status", 0x3920d82cu,
            [](ISynchronizationStatusEvent* e) {
                using Status = synchronization_status::Type;
                return std::vector{e->OnSynchronizationStarted(),
                                   e->OnSynchronizationFinished(Status::from_value(3), true),
                                   e->OnSynchronizationFinished(Status::from_value(0xfffffffeu), false),
                                   e->OnDownloadFailed()};
            },
            {"OnSynchronizationStarted()", "OnSynchronizationFinished(3,true)",
             "OnSynchronizationFinished(4294967294,false)", "OnDownloadFailed()"}),
        MakeFamily<IAccountStatusEventSubscription>(
            "account status", 0xa9cba85au,
            [](IAccountStatusEvent* e) {
                return std::vector{e->OnAccountStatusChanged(false), e->OnAccountStatusChanged(true),
                                   e->OnAccountCreationFailed(account_creation_error::PasswordBlacklisted),
                                   e->OnRegistrationFailed(registration_error::BadToken)};
            },
            {"OnAccountStatusChanged(false)", "OnAccountStatusChanged(true)", "OnAccountCreationFailed(6)",
             "OnRegistrationFailed(3)"}),
        MakeFamily<IRegistrationStatusEventSubscription>(
            "registration status", 0xe20f9769u,
            [](IRegistrationStatusEvent* e) {
                return std::vector{e->OnRegistrationStatusChanged(registration_status::Unregistering)};
            },
            {"OnRegistrationStatusChanged(3)"}),
    };
    return families;
}

class EventDispatchersTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(locator.allocator.live.load(), 0) << "every dispatcher gives its memory back";
        EXPECT_EQ(oxa::ModuleCanUnloadResult(), 0) << "no object of the module stays alive";
    }

    // A new dispatcher of the family, made as the service manager makes it; holds the
    // subscription facet.
    oxa::objptr_t<oxa::IObject> Create(const Family& family) {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(vlt::bl::GetModuleObjectFactory(&locator, family.clsid, factory.receive_typed()), oxa::sOk);
        oxa::objptr_t<oxa::IObject> dispatcher;
        if (factory) {
            EXPECT_EQ(factory->CreateInstance(&locator, family.subscriptionIid, dispatcher.receive()), oxa::sOk);
        }
        return dispatcher;
    }
    // Both faces of a new dispatcher of the family, typed.
    template <class Subscription>
    std::pair<oxa::objptr_t<Subscription>, oxa::objptr_t<typename Subscription::event_type>> Faces(
        const Family& family) {
        const auto dispatcher = Create(family);
        return {oxa::query_interface_cast<Subscription>(dispatcher.get()),
                oxa::query_interface_cast<typename Subscription::event_type>(dispatcher.get())};
    }
    static void* Face(const oxa::objptr_t<oxa::IObject>& object, oxa::iid_t iid) {
        void* face = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, &face), oxa::sOk);
        if (face) static_cast<oxa::IObject*>(face)->Release();
        return face;
    }
    // The log that n sinks leave for one fireAll.
    static Log Expected(const Family& family, std::initializer_list<const char*> sinks) {
        Log expected;
        for (const std::string& method : family.methods) {
            for (const char* sink : sinks) expected.push_back(std::string(sink) + "." + method);
        }
        return expected;
    }

    oxa::test::ServiceLocator locator;
    CallLog log;
    RecordingSink a{"A", log}, b{"B", log}, c{"C", log}, d{"D", log};
};

TEST_F(EventDispatchersTest, BothFacesBelongToOneObjectThatNoOtherIdReaches) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        const auto dispatcher = Create(family);
        ASSERT_TRUE(dispatcher);
        void* subscription = Face(dispatcher, family.subscriptionIid);
        void* event = Face(dispatcher, family.eventIid);
        EXPECT_EQ(subscription, dispatcher.get()) << "the subscription interface is the primary facet";
        EXPECT_NE(event, subscription);
        EXPECT_EQ(Face(dispatcher, 0), subscription);

        // Each facet answers for the other.
        void* face = nullptr;
        ASSERT_EQ(static_cast<oxa::IObject*>(event)->QueryInterface(0, &face), oxa::sOk);
        EXPECT_EQ(face, subscription);
        static_cast<oxa::IObject*>(face)->Release();
        ASSERT_EQ(static_cast<oxa::IObject*>(subscription)->QueryInterface(family.eventIid, &face), oxa::sOk);
        EXPECT_EQ(face, event);
        static_cast<oxa::IObject*>(face)->Release();

        for (const oxa::iid_t other : {oxa::iid_of<oxa::IObjectFactory>, 0x12345678u}) {
            face = &face;
            EXPECT_EQ(static_cast<oxa::IObject*>(event)->QueryInterface(other, &face), oxa::eNoInterface);
            EXPECT_EQ(face, nullptr);
        }
        EXPECT_GT(locator.allocator.live.load(), 0) << "the object lives in the locator's allocator";
    }
}

TEST_F(EventDispatchersTest, EveryEventReachesEverySinkInSubscriptionOrderWithItsArguments) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.name);
        const auto dispatcher = Create(family);
        ASSERT_TRUE(dispatcher);
        void* subscription = Face(dispatcher, family.subscriptionIid);
        void* event = Face(dispatcher, family.eventIid);

        for (const auto result : family.fireAll(event)) EXPECT_EQ(result, oxa::sOk) << "no sinks";
        EXPECT_TRUE(log.Take().empty());

        for (RecordingSink* sink : {&a, &b, &c}) EXPECT_EQ(family.subscribe(subscription, sink), oxa::sOk);
        for (const auto result : family.fireAll(event)) EXPECT_EQ(result, oxa::sOk);
        EXPECT_EQ(log.Take(), Expected(family, {"A", "B", "C"}));

        EXPECT_EQ(family.unsubscribe(subscription, &b), oxa::sOk);
        family.fireAll(event);
        EXPECT_EQ(log.Take(), Expected(family, {"A", "C"}));
        EXPECT_EQ(b.refs.load(), 0);
    }
    // The dispatchers are gone: each released the sinks it still held.
    EXPECT_EQ(a.refs.load(), 0);
    EXPECT_EQ(c.refs.load(), 0);
}

TEST_F(EventDispatchersTest, TheSinkListHoldsEachSinkOnceAndKeepsSinksThatFail) {
    const Family& family = Families()[1];  // local database state
    const auto dispatcher = Create(family);
    ASSERT_TRUE(dispatcher);
    void* subscription = Face(dispatcher, family.subscriptionIid);
    void* event = Face(dispatcher, family.eventIid);

    EXPECT_EQ(family.subscribe(subscription, &a), oxa::sOk);
    EXPECT_EQ(family.subscribe(subscription, &a), oxa::sOk);
    EXPECT_EQ(a.refs.load(), 1);
    EXPECT_EQ(family.subscribe(subscription, nullptr), oxa::eInvalidArgument);
    // Never subscribed, and null: nothing changes.
    EXPECT_EQ(family.unsubscribe(subscription, &b), oxa::sOk);
    EXPECT_EQ(family.unsubscribe(subscription, nullptr), oxa::sOk);
    family.fireAll(event);
    EXPECT_EQ(log.Take(), Expected(family, {"A"}));

    // A sink that answers with a failure stays listed; the event still answers 0.
    EXPECT_EQ(family.subscribe(subscription, &b), oxa::sOk);
    b.result = oxa::eConnectionClosing;
    for (int round = 0; round < 2; ++round) {
        for (const auto result : family.fireAll(event)) EXPECT_EQ(result, oxa::sOk);
        EXPECT_EQ(log.Take(), Expected(family, {"A", "B"}));
    }

    // One Unsubscribe removes a sink that was subscribed twice.
    EXPECT_EQ(family.unsubscribe(subscription, &a), oxa::sOk);
    EXPECT_EQ(a.refs.load(), 0);
    family.fireAll(event);
    EXPECT_EQ(log.Take(), Expected(family, {"B"}));
    EXPECT_EQ(b.refs.load(), 1);
}

TEST_F(EventDispatchersTest, SinksMayChangeTheListAndFireAgainDuringADelivery) {
    using namespace vlt::bl;
    const auto [subscription, event] = Faces<ILocalDatabaseStateEventSubscription>(Families()[1]);
    ASSERT_TRUE(subscription && event);
    for (RecordingSink* sink : {&a, &b, &c}) subscription->Subscribe(sink);

    // A subscribes D; B takes itself and C off the list. C, not reached yet, misses the
    // event; D, new, waits for the next one.
    a.hook = [&] { subscription->Subscribe(&d); };
    b.hook = [&] {
        subscription->Unsubscribe(&b);
        subscription->Unsubscribe(&c);
        EXPECT_EQ(b.refs.load(), 1) << "the delivery holds B while B runs";
    };
    EXPECT_EQ(event->OnLocked(), oxa::sOk);
    EXPECT_EQ(log.Take(), (Log{"A.OnLocked()", "B.OnLocked()"}));
    EXPECT_EQ(b.refs.load(), 0);
    EXPECT_EQ(c.refs.load(), 0);
    a.hook = nullptr;
    EXPECT_EQ(event->OnUnlocked(), oxa::sOk);
    EXPECT_EQ(log.Take(), (Log{"A.OnUnlocked()", "D.OnUnlocked()"}));

    // A sink fires another event of the same dispatcher on the delivering thread: the
    // inner event is delivered whole before the outer one goes on.
    int depth = 0;
    a.hook = [&] {
        if (depth++ == 0) event->OnUnlocked();
    };
    EXPECT_EQ(event->OnLocked(), oxa::sOk);
    EXPECT_EQ(log.Take(), (Log{"A.OnLocked()", "A.OnUnlocked()", "D.OnUnlocked()", "D.OnLocked()"}));

    // An unsubscription inside a nested delivery holds until the outer one has ended.
    depth = 0;
    a.hook = [&] {
        if (depth++ == 0) event->OnUnlocked();
    };
    d.hook = [&] { subscription->Unsubscribe(&d); };
    EXPECT_EQ(event->OnLocked(), oxa::sOk);
    EXPECT_EQ(log.Take(), (Log{"A.OnLocked()", "A.OnUnlocked()", "D.OnUnlocked()"}));
    a.hook = nullptr;
    EXPECT_EQ(event->OnLocked(), oxa::sOk);
    EXPECT_EQ(log.Take(), (Log{"A.OnLocked()"}));
    EXPECT_EQ(d.refs.load(), 0);
}

TEST_F(EventDispatchersTest, AnExceptionFromASinkEndsTheDeliveryAndLeavesTheEventMethod) {
    using namespace vlt::bl;
    const auto [subscription, event] = Faces<IDatabaseLockEventSubscription>(Families()[2]);
    ASSERT_TRUE(subscription && event);
    for (RecordingSink* sink : {&a, &b, &c}) subscription->Subscribe(sink);

    // B unsubscribes A before it throws: the list is put in order on the way out.
    b.hook = [&] {
        subscription->Unsubscribe(&a);
        throw std::runtime_error("sink failed");
    };
    EXPECT_THROW(event->OnDatabaseLocked(), std::runtime_error);
    EXPECT_EQ(log.Take(), (Log{"A.OnDatabaseLocked()", "B.OnDatabaseLocked()"}));
    EXPECT_EQ(a.refs.load(), 0);

    b.hook = nullptr;
    EXPECT_EQ(event->OnDatabaseUnlocked(), oxa::sOk);
    EXPECT_EQ(log.Take(), (Log{"B.OnDatabaseUnlocked()", "C.OnDatabaseUnlocked()"}));
}

// Stands for the service manager: both interface ids of a family lead to one instance,
// made by the module's factory on the first request of either.
class ServiceManagerLocator : public oxa::test::ServiceLocator {
public:
    oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t clsid, void** out) override {
        for (const Family& family : Families()) {
            if (iid != family.subscriptionIid && iid != family.eventIid) continue;
            auto& instance = instances[family.clsid];
            if (!instance) {
                oxa::objptr_t<oxa::IObjectFactory> factory;
                const oxa::result_t r = vlt::bl::GetModuleObjectFactory(this, family.clsid, factory.receive_typed());
                if (r < 0) return r;
                const oxa::result_t c = factory->CreateInstance(this, 0, instance.receive());
                if (c < 0) return c;
            }
            return instance->QueryInterface(iid, out);
        }
        return ServiceLocator::GetInterface(iid, clsid, out);
    }
    std::map<oxa::clsid_t, oxa::objptr_t<oxa::IObject>> instances;
};

TEST_F(EventDispatchersTest, PublisherAndListenerMeetAtTheInstanceOfTheirFamily) {
    using namespace vlt::bl;
    ServiceManagerLocator manager;
    {
        oxa::objptr_t<ISynchronizationStatusEventSubscription> subscription;
        ASSERT_EQ(manager.GetInterface(oxa::iid_of<ISynchronizationStatusEventSubscription>, 0, subscription.receive()),
                  oxa::sOk);
        ASSERT_EQ(subscription->Subscribe(&a), oxa::sOk);
        oxa::objptr_t<IRegistrationStatusEventSubscription> other;
        ASSERT_EQ(manager.GetInterface(oxa::iid_of<IRegistrationStatusEventSubscription>, 0, other.receive()),
                  oxa::sOk);
        ASSERT_EQ(other->Subscribe(&b), oxa::sOk);

        oxa::objptr_t<ISynchronizationStatusEvent> publisher;
        ASSERT_EQ(manager.GetInterface(oxa::iid_of<ISynchronizationStatusEvent>, 0, publisher.receive()),
                  oxa::sOk);
        EXPECT_EQ(publisher->OnSynchronizationFinished(synchronization_status::Type::from_value(5), false), oxa::sOk);
        EXPECT_EQ(log.Take(), (Log{"A.OnSynchronizationFinished(5,false)"}));
        EXPECT_EQ(manager.instances.size(), 2u);
    }
    manager.instances.clear();
    EXPECT_EQ(a.refs.load(), 0);
    EXPECT_EQ(b.refs.load(), 0);
    EXPECT_EQ(manager.allocator.live.load(), 0);
}

}  // namespace
