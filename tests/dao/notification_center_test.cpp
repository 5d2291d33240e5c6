// The notification center: its 23 lists, the end of a deferral across the entity lists with
// the data-changed notifications around it, and the access events between data-access
// objects.

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/notification_center.h"
#include "notification_test_support.h"

namespace {

using vlt::dao::EntrySubscription;
using vlt::dao::EventKind;
using notification_test::Center;
using notification_test::EntityAt;
using notification_test::ForEachEntityList;
using notification_test::ForEachIndex;
using notification_test::MakeEntity;
using notification_test::NumberOf;
using Log = std::vector<std::string>;

static_assert(std::is_same_v<Center::ListType<Center::kWebAccounts>, EntrySubscription<vlt::dao::IWebAccount>>);
static_assert(std::is_same_v<Center::ListType<Center::kAccountIcons>, EntrySubscription<vlt::dao::IAccountIcon>>);
static_assert(std::is_same_v<Center::ListType<Center::kBookmarkGroups>, EntrySubscription<vlt::dao::IGroup>>);
static_assert(std::is_same_v<Center::ListType<Center::kSecureMemoGroups>, EntrySubscription<vlt::dao::IGroup>>);
static_assert(std::is_same_v<Center::ListType<Center::kAddressRecords>, EntrySubscription<vlt::dao::IEntryRecord>>);
static_assert(std::is_same_v<Center::ListType<Center::kBankCardGroups>, EntrySubscription<vlt::dao::IGroup>>);
static_assert(std::is_same_v<Center::ListType<Center::kDaoLock>, vlt::dao::DaoLockSubscription>);
static_assert(std::is_same_v<Center::ListType<Center::kDaoAccess>, vlt::dao::DaoAccessSubscription>);
static_assert(std::is_same_v<Center::ListType<Center::kDaoDataChanged>, vlt::dao::DaoDataChangedSubscription>);

class RecorderBase {
public:
    virtual ~RecorderBase() = default;
};

// Subscribed (null source) to entity list N while it lives; writes "<name> <N> <kind>
// <number>" for each call, then runs its reaction.
template <std::size_t N>
class Recorder final : public RecorderBase, public Center::ListType<N>::Sink {
    using X = EntityAt<N>;

public:
    Recorder(const Center& center, std::string name, bool immediate, Log& log)
        : m_list(center.List<N>()), m_name(std::move(name)), m_log(log) {
        m_list->Subscribe(this, nullptr, immediate);
    }
    ~Recorder() override { m_list->UnsubscribeAll(this); }

    std::function<void(int number)> react;

    void OnAdded(boost::shared_ptr<X> entity) override { Called("added", entity); }
    void OnChanged(boost::shared_ptr<X> entity) override { Called("changed", entity); }
    void OnDeleted(boost::shared_ptr<X> entity) override { Called("deleted", entity); }

private:
    void Called(const char* kind, const boost::shared_ptr<X>& entity) {
        m_log.push_back(m_name + " " + std::to_string(N) + " " + kind + " " + std::to_string(NumberOf(entity)));
        if (react) react(NumberOf(entity));
    }

    boost::shared_ptr<Center::ListType<N>> m_list;
    std::string m_name;
    Log& m_log;
};

// A data-changed sink: writes "<name> begin" and "<name> changed", then runs its reaction.
class DataChangedRecorder : public vlt::dao::IDaoDataChangedEvents {
public:
    DataChangedRecorder(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    std::function<void(bool begin)> react;

    void OnDataChangeBegin() override { Called(true); }
    void OnDataChanged() override { Called(false); }

private:
    void Called(bool begin) {
        m_log.push_back(m_name + (begin ? " begin" : " changed"));
        if (react) react(begin);
    }

    std::string m_name;
    Log& m_log;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    NotificationCenterTest() : center(boost::make_shared<Center>()), data("data", log) {
        center->List<Center::kDaoDataChanged>()->Subscribe(&data, nullptr, false);
    }
    ~NotificationCenterTest() override {
        recorders.clear();
        center->List<Center::kDaoDataChanged>()->UnsubscribeAll(&data);
    }

    // An immediate and then an ordinary recorder on every entity list.
    void RecordEveryList() {
        ForEachEntityList([this](auto index) {
            recorders.push_back(std::make_unique<Recorder<index>>(*center, "immediate", true, log));
            recorders.push_back(std::make_unique<Recorder<index>>(*center, "ordinary", false, log));
        });
    }

    template <std::size_t N>
    Recorder<N>& AddRecorder(const std::string& name, bool immediate) {
        auto recorder = std::make_unique<Recorder<N>>(*center, name, immediate, log);
        Recorder<N>& result = *recorder;
        recorders.push_back(std::move(recorder));
        return result;
    }

    // Posts a change of a new entity numbered number on list N, made on this test's
    // connection; the lists hold the only references to it afterwards.
    template <std::size_t N>
    boost::weak_ptr<EntityAt<N>> Post(EventKind kind, int number) {
        const auto entity = MakeEntity<EntityAt<N>>(number);
        const auto& list = center->List<N>();
        if (kind == EventKind::Added) list->NotifyAdded(&connection, entity);
        if (kind == EventKind::Changed) list->NotifyChanged(&connection, entity);
        if (kind == EventKind::Deleted) list->NotifyDeleted(&connection, entity);
        return entity;
    }

    const char connection = 'c';
    boost::shared_ptr<Center> center;
    Log log;
    DataChangedRecorder data;
    std::vector<std::unique_ptr<RecorderBase>> recorders;
};

TEST_F(NotificationCenterTest, NewCenterHasTwentyThreeDistinctIdleLists) {
    std::set<const void*> lists;
    ForEachIndex(std::make_index_sequence<Center::kListCount>{}, [&](auto index) {
        ASSERT_NE(center->List<index>(), nullptr);
        lists.insert(center->List<index>().get());
    });
    EXPECT_EQ(lists.size(), Center::kListCount);

    // Each list is idle, and lists of one kind (the four group lists, the two record lists)
    // are separate: a recorder hears only the change posted on its own list.
    RecordEveryList();
    Log expected;
    ForEachEntityList([&](auto index) {
        Post<index>(EventKind::Added, index);
        expected.push_back("immediate " + std::to_string(index) + " added " + std::to_string(index));
        expected.push_back("ordinary " + std::to_string(index) + " added " + std::to_string(index));
    });
    EXPECT_EQ(log, expected);
}

TEST_F(NotificationCenterTest, CommitDeliversListByListInCenterOrderBetweenBeginAndChanged) {
    RecordEveryList();
    center->BeginDeferring();
    std::vector<boost::weak_ptr<void>> posted = {
        Post<Center::kSecureMemos>(EventKind::Deleted, 1),  Post<Center::kWebAccounts>(EventKind::Added, 2),
        Post<Center::kBankCardGroups>(EventKind::Changed, 3), Post<Center::kWebAccounts>(EventKind::Changed, 4),
        Post<Center::kLogins>(EventKind::Added, 5),
    };
    EXPECT_EQ(log, (Log{"immediate 9 deleted 1", "immediate 0 added 2", "immediate 19 changed 3",
                        "immediate 0 changed 4", "immediate 4 added 5"}));

    log.clear();
    center->EndDeferring(true);
    EXPECT_EQ(log, (Log{"data begin", "ordinary 0 added 2", "ordinary 0 changed 4", "ordinary 4 added 5",
                        "ordinary 9 deleted 1", "ordinary 19 changed 3", "data changed"}));
    for (const auto& entity : posted) EXPECT_TRUE(entity.expired());

    // The lists are idle again.
    log.clear();
    Post<Center::kLogins>(EventKind::Deleted, 6);
    EXPECT_EQ(log, (Log{"immediate 4 deleted 6", "ordinary 4 deleted 6"}));
}

TEST_F(NotificationCenterTest, DataChangedSinksHearBeginAlwaysAndChangedOnlyAfterADelivery) {
    RecordEveryList();
    // Data-changed notifications have a null source and are not immediate.
    DataChangedRecorder sourced("sourced", log), immediate("immediate", log);
    center->List<Center::kDaoDataChanged>()->Subscribe(&sourced, &connection, false);
    center->List<Center::kDaoDataChanged>()->Subscribe(&immediate, nullptr, true);

    struct Case {
        const char* name;
        bool post;
        bool commit;
        Log expected;
    };
    const Case cases[] = {
        {"commit with changes", true, true, {"data begin", "ordinary 9 deleted 1", "data changed"}},
        {"rollback with changes", true, false, {"data begin"}},
        {"commit without changes", false, true, {"data begin"}},
        {"rollback without changes", false, false, {"data begin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        center->BeginDeferring();
        boost::weak_ptr<void> posted;
        if (c.post) posted = Post<Center::kSecureMemos>(EventKind::Deleted, 1);
        log.clear();
        center->EndDeferring(c.commit);
        EXPECT_EQ(log, c.expected);
        EXPECT_TRUE(posted.expired());
    }
    center->List<Center::kDaoDataChanged>()->UnsubscribeAll(&sourced);
    center->List<Center::kDaoDataChanged>()->UnsubscribeAll(&immediate);
}

TEST_F(NotificationCenterTest, ChangePostedByASinkDuringCommit) {
    RecordEveryList();
    Recorder<Center::kWebAccounts>& poster = AddRecorder<Center::kWebAccounts>("poster", false);
    poster.react = [this](int number) {
        if (number != 1) return;
        Post<Center::kSecureMemos>(EventKind::Added, 2);    // list not yet ended: recorded
        Post<Center::kWebAccounts>(EventKind::Changed, 3);  // list already ended: at once
    };
    center->BeginDeferring();
    Post<Center::kWebAccounts>(EventKind::Added, 1);
    Post<Center::kSecureMemos>(EventKind::Deleted, 4);

    log.clear();
    center->EndDeferring(true);
    EXPECT_EQ(log, (Log{"data begin", "ordinary 0 added 1", "poster 0 added 1", "immediate 9 added 2",
                        "immediate 0 changed 3", "ordinary 0 changed 3", "poster 0 changed 3",
                        "ordinary 9 deleted 4", "ordinary 9 added 2", "data changed"}));
}

TEST_F(NotificationCenterTest, SinkFailureDuringEndStillEndsEveryList) {
    struct Case {
        const char* name;
        int throwAt;  // 0: OnDataChangeBegin, 1: delivery on list 9, 2: OnDataChanged
        Log expected;
    };
    const Case cases[] = {
        {"begin notification", 0, {"data begin"}},
        {"delivery", 1, {"data begin", "ordinary 0 added 1", "ordinary 9 added 2", "thrower 9 added 2", "data changed"}},
        {"changed notification",
         2,
         {"data begin", "ordinary 0 added 1", "ordinary 9 added 2", "thrower 9 added 2", "ordinary 19 added 3",
          "data changed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorders.clear();
        RecordEveryList();
        Recorder<Center::kSecureMemos>& thrower = AddRecorder<Center::kSecureMemos>("thrower", false);
        thrower.react = [&](int number) {
            if (c.throwAt == 1 && number == 2) throw std::runtime_error("sink failed");
        };
        data.react = [&](bool begin) {
            if ((c.throwAt == 0 && begin) || (c.throwAt == 2 && !begin)) throw std::runtime_error("sink failed");
        };

        center->BeginDeferring();
        const std::vector<boost::weak_ptr<void>> posted = {
            Post<Center::kWebAccounts>(EventKind::Added, 1),
            Post<Center::kSecureMemos>(EventKind::Added, 2),
            Post<Center::kBankCardGroups>(EventKind::Added, 3),
        };
        log.clear();
        EXPECT_THROW(center->EndDeferring(true), std::runtime_error);
        EXPECT_EQ(log, c.expected);
        for (const auto& entity : posted) EXPECT_TRUE(entity.expired());

        // No list is left deferring, and nothing of the failed end comes later.
        data.react = nullptr;
        log.clear();
        Post<Center::kSecureMemos>(EventKind::Changed, 4);
        Post<Center::kBankCardGroups>(EventKind::Changed, 5);
        center->EndDeferring(true);
        EXPECT_EQ(log, (Log{"immediate 9 changed 4", "ordinary 9 changed 4", "thrower 9 changed 4",
                            "immediate 19 changed 5", "ordinary 19 changed 5", "data begin"}));
    }
}

TEST_F(NotificationCenterTest, DeferralBegunBySinkDuringEndIsKeptApart) {
    RecordEveryList();
    Recorder<Center::kWebAccounts>& nester = AddRecorder<Center::kWebAccounts>("nester", false);
    nester.react = [this](int number) {
        if (number != 1) return;
        center->BeginDeferring();
        Post<Center::kWebAccounts>(EventKind::Changed, 3);
        Post<Center::kSecureMemos>(EventKind::Changed, 4);
    };
    center->BeginDeferring();
    Post<Center::kWebAccounts>(EventKind::Added, 1);
    Post<Center::kSecureMemos>(EventKind::Added, 2);

    log.clear();
    center->EndDeferring(true);
    EXPECT_EQ(log, (Log{"data begin", "ordinary 0 added 1", "nester 0 added 1", "immediate 0 changed 3",
                        "immediate 9 changed 4", "ordinary 9 added 2", "data changed"}));

    // The sink's deferral holds every list until it ends.
    log.clear();
    const auto login = Post<Center::kLogins>(EventKind::Added, 5);
    EXPECT_EQ(log, (Log{"immediate 4 added 5"}));
    center->EndDeferring(true);
    EXPECT_EQ(log, (Log{"immediate 4 added 5", "data begin", "ordinary 0 changed 3", "nester 0 changed 3",
                        "ordinary 4 added 5", "ordinary 9 changed 4", "data changed"}));
    EXPECT_TRUE(login.expired());
}

TEST_F(NotificationCenterTest, OneEndEndsEveryDeferralBegunBeforeIt) {
    RecordEveryList();
    center->BeginDeferring();  // for example the transactions of two data-access objects
    Post<Center::kWebAccounts>(EventKind::Added, 1);
    center->BeginDeferring();
    Post<Center::kWebAccounts>(EventKind::Added, 2);

    log.clear();
    center->EndDeferring(false);
    Post<Center::kWebAccounts>(EventKind::Added, 3);
    center->EndDeferring(true);
    EXPECT_EQ(log, (Log{"data begin", "immediate 0 added 3", "ordinary 0 added 3", "data begin"}));
}

// Writes "<name> <source> <mode>".
class AccessRecorder : public vlt::dao::IDaoAccessEvents {
public:
    AccessRecorder(std::string name, Log& log, const std::function<std::string(vlt::dao::IDao*)>& nameOf)
        : m_name(std::move(name)), m_log(log), m_nameOf(nameOf) {}

    void OnAccess(vlt::dao::IDao* source, vlt::dao::access_mode::Type mode) override {
        m_log.push_back(m_name + " " + m_nameOf(source) + " " +
                        (mode == vlt::dao::access_mode::Exclusive ? "exclusive" : "shared"));
    }

private:
    std::string m_name;
    Log& m_log;
    std::function<std::string(vlt::dao::IDao*)> m_nameOf;
};

TEST_F(NotificationCenterTest, AccessEventsReachEveryDataAccessObjectOfTheCenter) {
    // Stand-ins for two data-access objects: only their addresses are used.
    char daoObjects[2] = {};
    auto* daoA = reinterpret_cast<vlt::dao::IDao*>(&daoObjects[0]);
    auto* daoB = reinterpret_cast<vlt::dao::IDao*>(&daoObjects[1]);
    const auto nameOf = [&](vlt::dao::IDao* dao) { return dao == daoA ? "A" : dao == daoB ? "B" : "?"; };

    AccessRecorder first("first", log, nameOf), second("second", log, nameOf);
    AccessRecorder sourced("sourced", log, nameOf), immediate("immediate", log, nameOf);
    const auto& access = center->List<Center::kDaoAccess>();
    access->Subscribe(&first, nullptr, false);
    access->Subscribe(&sourced, &connection, false);
    access->Subscribe(&immediate, nullptr, true);
    access->Subscribe(&second, nullptr, false);

    center->FireDaoAccessEvent(daoA, vlt::dao::access_mode::Exclusive);
    center->FireDaoAccessEvent(daoB, vlt::dao::access_mode::Shared);
    EXPECT_EQ(log, (Log{"first A exclusive", "second A exclusive", "first B shared", "second B shared"}));

    // Access events are not entity events: a deferral does not hold them back.
    log.clear();
    center->BeginDeferring();
    center->FireDaoAccessEvent(daoB, vlt::dao::access_mode::Exclusive);
    EXPECT_EQ(log, (Log{"first B exclusive", "second B exclusive"}));
    center->EndDeferring(false);
    for (AccessRecorder* sink : {&first, &second, &sourced, &immediate}) access->UnsubscribeAll(sink);
}

}  // namespace
