#include "dao/notification_center.h"

#include <atomic>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/make_shared.hpp>

namespace vlt::dao {

namespace {

// One entity kind's face of the change-scope notifier: whatever is delivered, it only
// notes that an ordinary subscriber was called.
template <typename X, typename Owner>
class ChangeMarker : public IEvents<X> {
public:
    void OnAdded(boost::shared_ptr<X>) override { static_cast<Owner*>(this)->MarkChanged(); }
    void OnChanged(boost::shared_ptr<X>) override { static_cast<Owner*>(this)->MarkChanged(); }
    void OnDeleted(boost::shared_ptr<X>) override { static_cast<Owner*>(this)->MarkChanged(); }
};

}  // namespace

template <typename Function>
void NotificationCenter::ForEachEntityList(Function&& function) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (function(std::get<I>(m_lists)), ...);
    }(std::make_index_sequence<kEntityListCount>{});
}

// Listens on every entity list as the last ordinary subscriber for as long as one
// EndDeferring runs, to find out whether any change reached the ordinary subscribers.
// Deliveries on other threads may call it too, hence the atomic flag.
class NotificationCenter::ChangedDataScopedNotifier
    : public ChangeMarker<IWebAccount, ChangedDataScopedNotifier>,
      public ChangeMarker<IAppAccount, ChangedDataScopedNotifier>,
      public ChangeMarker<IWebAccountGroup, ChangedDataScopedNotifier>,
      public ChangeMarker<IAppAccountGroup, ChangedDataScopedNotifier>,
      public ChangeMarker<IAccountLogin, ChangedDataScopedNotifier>,
      public ChangeMarker<ILogin, ChangedDataScopedNotifier>,
      public ChangeMarker<IAccountIcon, ChangedDataScopedNotifier>,
      public ChangeMarker<IGroup, ChangedDataScopedNotifier>,
      public ChangeMarker<IBookmark, ChangedDataScopedNotifier>,
      public ChangeMarker<ISecureMemo, ChangedDataScopedNotifier>,
      public ChangeMarker<IIdentity, ChangedDataScopedNotifier>,
      public ChangeMarker<IIdentitySection, ChangedDataScopedNotifier>,
      public ChangeMarker<IIdentityRecord, ChangedDataScopedNotifier>,
      public ChangeMarker<IEntryRecord, ChangedDataScopedNotifier>,
      public ChangeMarker<IAddress, ChangedDataScopedNotifier>,
      public ChangeMarker<IBankCard, ChangedDataScopedNotifier> {
public:
    // Subscribes on the 20 entity lists (null source, not immediate); when that fails half
    // way, the subscriptions made are removed again.
    explicit ChangedDataScopedNotifier(NotificationCenter& center) : m_center(center) {
        try {
            m_center.ForEachEntityList([this](const auto& list) { list->Subscribe(SinkFor(*list), nullptr, false); });
        } catch (...) {
            Unsubscribe();
            throw;
        }
    }
    ~ChangedDataScopedNotifier() { Unsubscribe(); }
    ChangedDataScopedNotifier(const ChangedDataScopedNotifier&) = delete;
    ChangedDataScopedNotifier& operator=(const ChangedDataScopedNotifier&) = delete;

    // Stops listening and answers whether a change was delivered while it listened.
    bool Close() {
        Unsubscribe();
        return m_changed;
    }

    void MarkChanged() { m_changed = true; }

private:
    template <typename List>
    typename List::Sink* SinkFor(const List&) {
        return this;
    }

    void Unsubscribe() {
        m_center.ForEachEntityList([this](const auto& list) { list->Unsubscribe(SinkFor(*list), nullptr, false); });
    }

    NotificationCenter& m_center;
    std::atomic<bool> m_changed{false};
};

NotificationCenter::NotificationCenter() {
    try {
        [this]<std::size_t... I>(std::index_sequence<I...>) {
            ((std::get<I>(m_lists) = boost::make_shared<ListType<I>>()), ...);
        }(std::make_index_sequence<kListCount>{});
    } catch (...) {
        ReleaseLists();
        throw;
    }
}

NotificationCenter::~NotificationCenter() { ReleaseLists(); }

void NotificationCenter::ReleaseLists() noexcept {
    [this]<std::size_t... I>(std::index_sequence<I...>) {
        (std::get<kListCount - 1 - I>(m_lists).reset(), ...);
    }(std::make_index_sequence<kListCount>{});
}

void NotificationCenter::BeginDeferring() {
    DeferralId id = 0;
    {
        std::lock_guard<std::mutex> lock(m_deferralMutex);
        id = ++m_lastBegun;
    }
    ForEachEntityList([id](const auto& list) { list->BeginDeferring(id); });
}

DeferralRange NotificationCenter::ClaimDeferrals() {
    std::lock_guard<std::mutex> lock(m_deferralMutex);
    const DeferralRange range{m_lastClaimed, m_lastBegun};
    m_lastClaimed = m_lastBegun;
    return range;
}

void NotificationCenter::EndDeferring(bool commit) {
    const DeferralRange range = ClaimDeferrals();
    std::exception_ptr failure;
    const auto keepFirstFailure = [&failure] {
        if (!failure) failure = std::current_exception();
    };

    try {
        NotifyDataChanged(&IDaoDataChangedEvents::OnDataChangeBegin);
    } catch (...) {
        keepFirstFailure();
    }

    std::optional<ChangedDataScopedNotifier> notifier;
    try {
        notifier.emplace(*this);
    } catch (...) {
        keepFirstFailure();
    }
    ForEachEntityList([&](const auto& list) {
        try {
            list->EndDeferring(commit && !failure, range);
        } catch (...) {
            keepFirstFailure();
        }
    });
    const bool changed = notifier && notifier->Close();

    if (changed) {
        try {
            NotifyDataChanged(&IDaoDataChangedEvents::OnDataChanged);
        } catch (...) {
            keepFirstFailure();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void NotificationCenter::NotifyDataChanged(void (IDaoDataChangedEvents::*method)()) {
    List<kDaoDataChanged>()->Notify(nullptr, false, [method](IDaoDataChangedEvents* sink) { (sink->*method)(); });
}

void NotificationCenter::FireDaoAccessEvent(IDao* source, access_mode::Type mode) {
    List<kDaoAccess>()->Notify(nullptr, false, [source, mode](IDaoAccessEvents* sink) { sink->OnAccess(source, mode); });
}

}  // namespace vlt::dao
