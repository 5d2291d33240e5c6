// Vault events across the link from several threads at once: agent threads fire events
// through the real dispatcher to sinks of the client while other client threads subscribe
// and unsubscribe sinks of their own through one shared proxy. Every steadily subscribed
// sink gets every event once with its values, and every export ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bl/event_dispatchers.h"
#include "bl/event_sink_test_support.h"
#include "oxa/rtl/object.h"
#include "support/run_on_threads.h"
#include "vault_ps_link.h"

namespace {

using namespace vlt::bl;
using vlt::bl::test::CallLog;
using vlt::bl::test::RecordingSink;

constexpr int kFiringThreads = 4;
constexpr int kSubscribingThreads = 4;
constexpr int kEach = 100;

TEST(VaultEventThreads, EventsFromManyThreadsReachEachSteadySinkOnce) {
    vlt::meta::test::BasicVaultLink<oxa::remote_test::LinkEnd> link(
        {oxa::iid_of<ISynchronizationStatusEvent>, oxa::iid_of<ISynchronizationStatusEventSubscription>});
    CallLog log;
    CallLog transientLog;
    RecordingSink steady[] = {{"a", log}, {"b", log}};
    std::vector<std::unique_ptr<RecordingSink>> transient;
    for (int t = 0; t < kSubscribingThreads; ++t)
        transient.push_back(std::make_unique<RecordingSink>("t" + std::to_string(t), transientLog));

    oxa::Object<SynchronizationStatusEventDispatcher, oxa::LocatorObjectFactory>* dispatcher = nullptr;
    ASSERT_EQ((oxa::Object<SynchronizationStatusEventDispatcher, oxa::LocatorObjectFactory>::Create(
                  &link.server.process.locator, &dispatcher)),
              oxa::sOk);
    {
        const oxa::objptr_t<ISynchronizationStatusEventSubscription> subscription =
            link.Connect<ISynchronizationStatusEventSubscription>(dispatcher);
        for (RecordingSink& sink : steady) ASSERT_EQ(subscription->Subscribe(&sink), oxa::sOk);

        oxa::test::RunOnThreads(kFiringThreads + kSubscribingThreads, [&](int t) {
            if (t < kFiringThreads) {
                ISynchronizationStatusEvent* events = dispatcher;
                for (int i = 0; i < kEach; ++i)
                    events->OnSynchronizationFinished(synchronization_status::Type::from_value(t), i % 2 == 0);
            } else {
                RecordingSink& own = *transient[t - kFiringThreads];
                for (int i = 0; i < kEach; ++i) {
                    EXPECT_EQ(subscription->Subscribe(&own), oxa::sOk);
                    EXPECT_EQ(subscription->Unsubscribe(&own), oxa::sOk);
                }
            }
        });

        for (RecordingSink& sink : steady) EXPECT_EQ(subscription->Unsubscribe(&sink), oxa::sOk);
    }

    const std::vector<std::string> entries = log.Take();
    for (const char* sink : {"a", "b"}) {
        for (int t = 0; t < kFiringThreads; ++t) {
            for (const char* applied : {"true", "false"}) {
                const std::string entry =
                    std::string(sink) + ".OnSynchronizationFinished(" + std::to_string(t) + "," + applied + ")";
                EXPECT_EQ(std::count(entries.begin(), entries.end(), entry), kEach / 2) << entry;
            }
        }
    }
    EXPECT_EQ(entries.size(), 2u * kFiringThreads * kEach);
    // Whatever reached a transient sink was an event of the agent; no export outlives its
    // subscription.
    for (const std::string& entry : transientLog.Take())
        EXPECT_NE(entry.find(".OnSynchronizationFinished("), std::string::npos) << entry;
    for (const RecordingSink& sink : steady) EXPECT_EQ(sink.refs, 0) << sink.Name();
    for (const auto& sink : transient) EXPECT_EQ(sink->refs, 0) << sink->Name();
    static_cast<ISynchronizationStatusEventSubscription*>(dispatcher)->Release();
}

}  // namespace
