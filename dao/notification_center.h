#pragma once

#include <cstddef>
#include <mutex>
#include <tuple>

#include <boost/shared_ptr.hpp>

#include "dao/dao_events.h"
#include "dao/entity_interfaces_fwd.h"
#include "dao/subscription.h"

namespace vlt::dao {

// The publish and subscribe hub of one data-access object, shared with the data-access
// objects made from it and with every entity database over them. It holds 23 subscriber
// lists, each through a shared pointer, made in index order and released in reverse:
// 20 entity lists (each owning database has its own group or record list), then the
// dao-lock, dao-access and data-changed lists.
//
// A list is reached by its index: center.List<NotificationCenter::kLogins>() is the
// boost::shared_ptr<EntrySubscription<ILogin>> that login entries post on.
//
// Deferral. BeginDeferring makes every entity list hold back its ordinary subscribers'
// events; EndDeferring delivers (commit) or drops them and reports the change scope to the
// data-changed list. Deferrals share the lists: the first end ends every deferral begun
// before it (the data-access objects of one center end each other's transactions). A
// deferral begun while an end is running (on another thread, or by a sink of that end) is
// kept apart from it: each BeginDeferring takes the next number, each EndDeferring claims
// at its start the numbers begun since the previous claim, and on every list ends only
// those, leaving the hold and the recorded changes of later deferrals alone. Nothing waits
// on anything but the list mutexes, so a sink may begin and end deferrals of its own.
class NotificationCenter {
public:
    enum ListIndex : std::size_t {
        kWebAccounts = 0,
        kAppAccounts,
        kWebAccountGroups,
        kAppAccountGroups,
        kLogins,
        kAccountLogins,
        kAccountIcons,
        kBookmarks,
        kBookmarkGroups,
        kSecureMemos,
        kSecureMemoGroups,
        kIdentities,
        kIdentitySections,
        kIdentityRecords,
        kAddresses,
        kAddressRecords,
        kAddressGroups,
        kBankCards,
        kBankCardRecords,
        kBankCardGroups,
        kDaoLock,
        kDaoAccess,
        kDaoDataChanged,
    };
    static constexpr std::size_t kEntityListCount = 20;
    static constexpr std::size_t kListCount = 23;

private:
    using Lists = std::tuple<
        boost::shared_ptr<EntrySubscription<IWebAccount>>, boost::shared_ptr<EntrySubscription<IAppAccount>>,
        boost::shared_ptr<EntrySubscription<IWebAccountGroup>>, boost::shared_ptr<EntrySubscription<IAppAccountGroup>>,
        boost::shared_ptr<EntrySubscription<ILogin>>, boost::shared_ptr<EntrySubscription<IAccountLogin>>,
        boost::shared_ptr<EntrySubscription<IAccountIcon>>, boost::shared_ptr<EntrySubscription<IBookmark>>,
        boost::shared_ptr<EntrySubscription<IGroup>>, boost::shared_ptr<EntrySubscription<ISecureMemo>>,
        boost::shared_ptr<EntrySubscription<IGroup>>, boost::shared_ptr<EntrySubscription<IIdentity>>,
        boost::shared_ptr<EntrySubscription<IIdentitySection>>, boost::shared_ptr<EntrySubscription<IIdentityRecord>>,
        boost::shared_ptr<EntrySubscription<IAddress>>, boost::shared_ptr<EntrySubscription<IEntryRecord>>,
        boost::shared_ptr<EntrySubscription<IGroup>>, boost::shared_ptr<EntrySubscription<IBankCard>>,
        boost::shared_ptr<EntrySubscription<IEntryRecord>>, boost::shared_ptr<EntrySubscription<IGroup>>,
        boost::shared_ptr<DaoLockSubscription>, boost::shared_ptr<DaoAccessSubscription>,
        boost::shared_ptr<DaoDataChangedSubscription>>;
    static_assert(std::tuple_size_v<Lists> == kListCount);

public:
    // The list type at index N.
    template <std::size_t N>
    using ListType = typename std::tuple_element_t<N, Lists>::element_type;

    // Makes the 23 lists empty and idle, in index order; when one cannot be made, those
    // already made are released in reverse order and the error propagates.
    NotificationCenter();
    // Releases the lists from the last to the first; a list another holder shares lives on.
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    template <std::size_t N>
    const boost::shared_ptr<ListType<N>>& List() const {
        return std::get<N>(m_lists);
    }

    // Makes every entity list defer, list after list in index order, each under its own
    // mutex. Called when a transaction or a re-key begins.
    void BeginDeferring();

    // Ends the deferrals begun so far (see above) and reports the change scope:
    // OnDataChangeBegin to the data-changed sinks; then, list after list in index order,
    // the end of the list's deferral with its recorded changes delivered (commit) or
    // dropped; then OnDataChanged when any ordinary subscriber of an entity list was called
    // in between (by this end, or by a change posted meanwhile). Everything runs on the
    // calling thread. Every entity list is ended whatever a sink throws: after the first
    // exception no recorded change is delivered any more (they are dropped), OnDataChanged
    // still follows when something was delivered, and then that first exception
    // propagates.
    void EndDeferring(bool commit);

    // Tells every data-access object that shares this center (the dao-access list, null
    // source, not immediate) that source took (Exclusive) or released (Shared) the
    // exclusive lock; synchronous, under the list's mutex. A sink's exception propagates.
    void FireDaoAccessEvent(IDao* source, access_mode::Type mode);

private:
    class ChangedDataScopedNotifier;

    template <typename Function>
    void ForEachEntityList(Function&& function);
    void ReleaseLists() noexcept;
    DeferralRange ClaimDeferrals();
    void NotifyDataChanged(void (IDaoDataChangedEvents::*method)());

    Lists m_lists;
    // Guards the two deferral counters; nothing else is locked or called while it is held.
    std::mutex m_deferralMutex;
    DeferralId m_lastBegun = 0;
    DeferralId m_lastClaimed = 0;
};

}  // namespace vlt::dao
