// Subscriber lists: subscription rules, matching, delivery order, deferral and the sinks
// that unsubscribe, post or throw while they are called. Entities are a test type here.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/subscription.h"

namespace {

using vlt::dao::DeferralRange;
using vlt::dao::EventKind;
using vlt::dao::EventSource;
using vlt::dao::IEvents;

struct Note {
    int number;
};
using NoteList = vlt::dao::EntrySubscription<Note>;
using Log = std::vector<std::string>;

const char* KindText(EventKind kind) {
    switch (kind) {
        case EventKind::Added:
            return "added";
        case EventKind::Changed:
            return "changed";
        case EventKind::Deleted:
            return "deleted";
    }
    return "?";
}

// Writes "<name> <kind> <note>" for every call, then runs its reaction, if any.
class NoteSink : public IEvents<Note> {
public:
    using Reaction = std::function<void(EventKind, const boost::shared_ptr<Note>&)>;

    NoteSink(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    Reaction react;

    void OnAdded(boost::shared_ptr<Note> note) override { Called(EventKind::Added, note); }
    void OnChanged(boost::shared_ptr<Note> note) override { Called(EventKind::Changed, note); }
    void OnDeleted(boost::shared_ptr<Note> note) override { Called(EventKind::Deleted, note); }

private:
    void Called(EventKind kind, const boost::shared_ptr<Note>& note) {
        m_log.push_back(m_name + " " + KindText(kind) + " " + std::to_string(note->number));
        if (react) react(kind, note);
    }

    std::string m_name;
    Log& m_log;
};

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::logic_error& error) {
        return error.what();
    }
    return "";
}

boost::shared_ptr<Note> MakeNote(int number) { return boost::make_shared<Note>(Note{number}); }

// Two connections that changes are made on.
const char kConnections[2] = {'a', 'b'};
const EventSource kSourceA = &kConnections[0];
const EventSource kSourceB = &kConnections[1];

TEST(Subscription, SubscribeRefusesNullAndEqualEntries) {
    Log log;
    NoteSink sink("s", log);
    struct Case {
        const char* name;
        EventSource secondSource;
        bool secondImmediate;
        const char* error;
        int callsPerEvent;  // for an event from A that is not deferred: ordinary and immediate
    };
    const Case cases[] = {
        {"same entry", kSourceA, false, "Events already subscribed", 1},
        {"other source", nullptr, false, "", 2},
        {"other flag", kSourceA, true, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        NoteList list;
        list.Subscribe(&sink, kSourceA, false);
        EXPECT_EQ(ErrorOf([&] { list.Subscribe(&sink, c.secondSource, c.secondImmediate); }), c.error);
        list.NotifyAdded(kSourceA, MakeNote(1));
        EXPECT_EQ(log.size(), static_cast<std::size_t>(c.callsPerEvent));
    }

    NoteList list;
    EXPECT_EQ(ErrorOf([&] { list.Subscribe(nullptr, nullptr, false); }), "Null pointer argument");
    EXPECT_EQ(ErrorOf([&] { list.Subscribe(nullptr, kSourceA, true); }), "Null pointer argument");
}

TEST(Subscription, DeliveryMatchesSourceAndFlag) {
    Log log;
    NoteSink anyOrdinary("any-ordinary", log), aOrdinary("a-ordinary", log), bOrdinary("b-ordinary", log);
    NoteSink anyImmediate("any-immediate", log), aImmediate("a-immediate", log);
    NoteList list;
    list.Subscribe(&anyOrdinary, nullptr, false);
    list.Subscribe(&aOrdinary, kSourceA, false);
    list.Subscribe(&bOrdinary, kSourceB, false);
    list.Subscribe(&anyImmediate, nullptr, true);
    list.Subscribe(&aImmediate, kSourceA, true);

    struct Case {
        EventSource source;
        Log expected;
    };
    const Case cases[] = {
        {kSourceA, {"any-immediate added 1", "a-immediate added 1", "any-ordinary added 1", "a-ordinary added 1"}},
        {kSourceB, {"any-immediate added 1", "any-ordinary added 1", "b-ordinary added 1"}},
        {nullptr, {"any-immediate added 1", "any-ordinary added 1"}},
    };
    for (const Case& c : cases) {
        log.clear();
        list.NotifyAdded(c.source, MakeNote(1));
        EXPECT_EQ(log, c.expected);
    }

    // Notify alone reaches only the entries of the flag it is given.
    log.clear();
    list.Notify(kSourceA, false, [](IEvents<Note>* sink) { sink->OnChanged(MakeNote(2)); });
    EXPECT_EQ(log, (Log{"any-ordinary changed 2", "a-ordinary changed 2"}));
}

TEST(Subscription, ImmediateSubscribersFirstThenOrdinaryEachInSubscriptionOrder) {
    Log log;
    NoteSink o1("o1", log), i1("i1", log), o2("o2", log), i2("i2", log);
    NoteList list;
    list.Subscribe(&o1, nullptr, false);
    list.Subscribe(&i1, nullptr, true);
    list.Subscribe(&o2, nullptr, false);
    list.Subscribe(&i2, nullptr, true);

    list.NotifyAdded(kSourceA, MakeNote(1));
    list.NotifyChanged(kSourceA, MakeNote(1));
    list.NotifyDeleted(kSourceA, MakeNote(1));
    EXPECT_EQ(log, (Log{"i1 added 1", "i2 added 1", "o1 added 1", "o2 added 1",          //
                        "i1 changed 1", "i2 changed 1", "o1 changed 1", "o2 changed 1",  //
                        "i1 deleted 1", "i2 deleted 1", "o1 deleted 1", "o2 deleted 1"}));
}

TEST(Subscription, UnsubscribeRemovesEqualEntriesUnsubscribeAllEveryEntryOfTheSink) {
    Log log;
    NoteSink s("s", log), t("t", log);
    NoteList list;
    list.Subscribe(&s, nullptr, false);
    list.Subscribe(&s, kSourceA, false);
    list.Subscribe(&s, nullptr, true);
    list.Subscribe(&t, nullptr, false);

    list.Unsubscribe(&s, kSourceB, false);  // absent: nothing happens
    list.Unsubscribe(&s, kSourceA, false);
    list.NotifyAdded(kSourceA, MakeNote(1));
    EXPECT_EQ(log, (Log{"s added 1", "s added 1", "t added 1"}));

    log.clear();
    list.UnsubscribeAll(&s);
    list.UnsubscribeAll(&s);
    list.NotifyAdded(kSourceA, MakeNote(2));
    EXPECT_EQ(log, (Log{"t added 2"}));

    // A removed entry may be subscribed again; it goes to the end.
    log.clear();
    list.Subscribe(&s, nullptr, false);
    list.NotifyAdded(kSourceA, MakeNote(3));
    EXPECT_EQ(log, (Log{"t added 3", "s added 3"}));
}

TEST(Subscription, DeferredEventsReachOrdinarySubscribersOnlyOnCommit) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        Log log;
        NoteSink ordinary("o", log), immediate("i", log);
        NoteList list;
        list.Subscribe(&ordinary, nullptr, false);
        list.Subscribe(&immediate, nullptr, true);

        list.BeginDeferring(1);
        boost::weak_ptr<Note> posted[3];
        {
            const auto one = MakeNote(1), two = MakeNote(2), three = MakeNote(3);
            posted[0] = one;
            posted[1] = two;
            posted[2] = three;
            list.NotifyAdded(kSourceA, one);
            list.NotifyChanged(kSourceB, two);
            list.NotifyDeleted(kSourceA, three);
        }
        EXPECT_EQ(log, (Log{"i added 1", "i changed 2", "i deleted 3"}));
        for (const auto& weak : posted) EXPECT_FALSE(weak.expired()) << "a recorded event keeps its entity";

        log.clear();
        list.EndDeferring(commit, DeferralRange{0, 1});
        EXPECT_EQ(log, (commit ? Log{"o added 1", "o changed 2", "o deleted 3"} : Log{}));
        for (const auto& weak : posted) EXPECT_TRUE(weak.expired()) << "the ended deferral lets go of its entities";

        // Idle again: the next event reaches everybody at once, and is not delivered again
        // by a later end.
        log.clear();
        list.NotifyAdded(kSourceA, MakeNote(4));
        list.EndDeferring(true, DeferralRange{1, 1});
        EXPECT_EQ(log, (Log{"i added 4", "o added 4"}));
    }
}

TEST(Subscription, EndCoversOnlyItsDeferrals) {
    Log log;
    NoteSink ordinary("o", log);
    NoteList list;
    list.Subscribe(&ordinary, nullptr, false);

    // A second begin keeps what the first recorded; an end of the first leaves the list
    // held for the second and delivers only the first one's events.
    list.BeginDeferring(1);
    list.NotifyAdded(kSourceA, MakeNote(1));
    list.BeginDeferring(2);
    list.NotifyAdded(kSourceA, MakeNote(2));
    list.EndDeferring(true, DeferralRange{0, 1});
    EXPECT_EQ(log, (Log{"o added 1"}));
    list.NotifyAdded(kSourceA, MakeNote(3));
    EXPECT_EQ(log, (Log{"o added 1"})) << "still held for deferral 2";
    list.EndDeferring(true, DeferralRange{1, 2});
    EXPECT_EQ(log, (Log{"o added 1", "o added 2", "o added 3"}));

    // A begin that arrives after the end covering it has passed the list does not hold it.
    log.clear();
    list.EndDeferring(true, DeferralRange{2, 3});
    list.BeginDeferring(3);
    list.NotifyAdded(kSourceA, MakeNote(4));
    EXPECT_EQ(log, (Log{"o added 4"}));

    // An end that covers everything begun so far ends them all at once.
    log.clear();
    list.BeginDeferring(4);
    list.NotifyAdded(kSourceA, MakeNote(5));
    list.BeginDeferring(5);
    list.NotifyAdded(kSourceA, MakeNote(6));
    list.EndDeferring(false, DeferralRange{3, 5});
    list.NotifyAdded(kSourceA, MakeNote(7));
    EXPECT_EQ(log, (Log{"o added 7"}));
}

TEST(Subscription, SinkThatChangesTheSubscribersDuringDeliveryDoesNotChangeThatDelivery) {
    Log log;
    NoteSink first("first", log), second("second", log), third("third", log), late("late", log);
    NoteList list;
    list.Subscribe(&first, nullptr, false);
    list.Subscribe(&second, nullptr, false);
    list.Subscribe(&third, nullptr, false);
    first.react = [&](EventKind, const boost::shared_ptr<Note>&) {
        list.UnsubscribeAll(&first);
        list.Unsubscribe(&third, nullptr, false);
        list.Subscribe(&late, nullptr, false);
    };

    list.NotifyAdded(kSourceA, MakeNote(1));
    list.NotifyAdded(kSourceA, MakeNote(2));
    EXPECT_EQ(log, (Log{"first added 1", "second added 1", "third added 1", "second added 2", "late added 2"}));
}

TEST(Subscription, SinkThatPostsOnTheSameListIsServedAtOnce) {
    Log log;
    NoteSink poster("poster", log), other("other", log);
    NoteList list;
    list.Subscribe(&poster, nullptr, false);
    list.Subscribe(&other, nullptr, false);
    poster.react = [&](EventKind kind, const boost::shared_ptr<Note>& note) {
        if (kind == EventKind::Added) list.NotifyChanged(kSourceA, note);
    };

    list.NotifyAdded(kSourceA, MakeNote(1));
    EXPECT_EQ(log, (Log{"poster added 1", "poster changed 1", "other changed 1", "other added 1"}));

    // While the end delivers, the list no longer defers: the sink's post is not recorded.
    log.clear();
    list.BeginDeferring(1);
    list.NotifyAdded(kSourceA, MakeNote(2));
    list.EndDeferring(true, DeferralRange{0, 1});
    EXPECT_EQ(log, (Log{"poster added 2", "poster changed 2", "other changed 2", "other added 2"}));
}

TEST(Subscription, SinkExceptionDuringAPostReachesThePoster) {
    struct Case {
        const char* name;
        bool throwerImmediate;
        bool deferring;
    };
    const Case cases[] = {
        {"immediate thrower, idle", true, false},
        {"immediate thrower, deferring", true, true},
        {"ordinary thrower, idle", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        NoteSink first("first", log), thrower("thrower", log), last("last", log);
        thrower.react = [](EventKind, const boost::shared_ptr<Note>& note) {
            if (note->number == 1) throw std::runtime_error("sink failed");
        };
        NoteList list;
        list.Subscribe(&first, nullptr, true);
        list.Subscribe(&thrower, nullptr, c.throwerImmediate);
        list.Subscribe(&last, nullptr, false);

        if (c.deferring) list.BeginDeferring(1);
        boost::weak_ptr<Note> posted;
        {
            const auto note = MakeNote(1);
            posted = note;
            EXPECT_THROW(list.NotifyAdded(kSourceA, note), std::runtime_error);
        }
        // Neither recorded nor given to the subscribers after the thrower.
        EXPECT_TRUE(posted.expired());
        if (c.deferring) list.EndDeferring(true, DeferralRange{0, 1});
        EXPECT_EQ(log, (Log{"first added 1", "thrower added 1"}));

        log.clear();
        list.NotifyAdded(kSourceA, MakeNote(2));
        EXPECT_EQ(log.size(), 3u) << "the list works on";
    }
}

TEST(Subscription, SinkExceptionDuringDeferredDeliveryDropsTheRest) {
    Log log;
    NoteSink immediate("i", log), thrower("thrower", log), last("last", log);
    thrower.react = [](EventKind, const boost::shared_ptr<Note>& note) {
        if (note->number == 1) throw std::runtime_error("sink failed");
    };
    NoteList list;
    list.Subscribe(&immediate, nullptr, true);
    list.Subscribe(&thrower, nullptr, false);
    list.Subscribe(&last, nullptr, false);

    list.BeginDeferring(1);
    boost::weak_ptr<Note> one, two;
    {
        const auto note1 = MakeNote(1), note2 = MakeNote(2);
        one = note1;
        two = note2;
        list.NotifyAdded(kSourceA, note1);
        list.NotifyChanged(kSourceA, note2);
    }
    log.clear();
    EXPECT_THROW(list.EndDeferring(true, DeferralRange{0, 1}), std::runtime_error);
    EXPECT_EQ(log, (Log{"thrower added 1"}));
    EXPECT_TRUE(one.expired());
    EXPECT_TRUE(two.expired());

    // The list is idle, and a later deferral delivers only its own events.
    log.clear();
    list.NotifyAdded(kSourceA, MakeNote(3));
    list.BeginDeferring(2);
    list.NotifyAdded(kSourceA, MakeNote(4));
    list.EndDeferring(true, DeferralRange{1, 2});
    EXPECT_EQ(log, (Log{"i added 3", "thrower added 3", "last added 3", "i added 4", "thrower added 4",
                        "last added 4"}));
}

TEST(Subscription, EmptyCallThrowsWhenItMeetsASink) {
    Log log;
    NoteSink sink("s", log);
    NoteList list;
    const boost::function<void(IEvents<Note>*)> empty;
    EXPECT_NO_THROW(list.Notify(kSourceA, false, empty));
    list.Subscribe(&sink, nullptr, false);
    EXPECT_NO_THROW(list.Notify(kSourceA, true, empty));
    EXPECT_THROW(list.Notify(kSourceA, false, empty), boost::bad_function_call);
}

}  // namespace
