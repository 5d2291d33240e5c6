// The DNS cache behind every cached resolver of the module: a forward table (host name
// to address texts) and a reverse table (address text to host names), each entry with its
// expiry, an optional limit on the number of entries per table, and a placeholder for
// each question being answered, so that a second thread asking the same question waits
// for the first one's answer instead of asking the system again.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "dns_resolver/dns_resolver.h"
#include "oxa/rtl/object.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace dns_resolver {

namespace detail {

// One table of the cache. Key is the question's text type, List the answer's list type.
// Every member is guarded by the table's recursive mutex.
template <class Key, class List>
class CacheTable {
 public:
  using KeyUnit = typename Key::value_type;

  struct Entry {
    static constexpr std::uint8_t kInProgress = 1;
    static constexpr std::uint8_t kFailed = 2;
    static constexpr std::uint8_t kKeyFlag = 4;

    List results;
    std::uint8_t flags = 0;
    std::uint32_t maxResults = 0;
    // 100 ns units since 1601-01-01; the entry is stale from then on.
    std::uint64_t expiry = 0;
  };

  // Ordered by the key's units as unsigned values, then length; entries without the key
  // flag before those with it.
  using EntryKey = std::pair<std::basic_string<KeyUnit>, bool>;

  // The search of a question, and a placeholder when the question needs asking:
  // 0 (caller's list replaced by the answer), 0x8000004a (ask and report),
  // 0x8000004c (cached failure) or 0x8000004f (in progress elsewhere).
  oxa::result_t FindEntryOrInsertTemporary(const Key& key, const DnsCacheRequest& request,
                                           std::int64_t temporaryLife, std::uint64_t now, List& out);
  // The look after a wait: 0 with the answer, 0x8000004f still in progress, 0x8000004c
  // for no entry, a stale one or a failure.
  oxa::result_t FindEntry(const Key& key, const DnsCacheRequest& request, std::uint64_t now, List& out);
  // Stores a reported answer in the question's entry (dropped when there is none).
  void Succeeded(const Key& key, const DnsCacheRequest& request, const List& results, std::int64_t life,
                 std::uint64_t now);
  void Failed(const Key& key, const DnsCacheRequest& request, std::int64_t life, std::uint64_t now);
  // A new limit below the current one removes the entries that expire first.
  void SetLimit(std::uint32_t limit);
  void Clear();
  std::size_t Size();

 private:
  using KeyIndex = std::map<EntryKey, Entry>;
  using Node = typename KeyIndex::iterator;
  struct ExpiryLess {
    bool operator()(const Node& a, const Node& b) const {
      if (a->second.expiry != b->second.expiry) return a->second.expiry < b->second.expiry;
      return a->first < b->first;
    }
  };

  static EntryKey MakeKey(const Key& key, const DnsCacheRequest& request) {
    return {std::basic_string<KeyUnit>(key.data(), key.size()), request.keyFlag};
  }
  // Gives the entry a new expiry (now plus life plus the sequence counter) in the index.
  void SetExpiry(Node node, std::uint64_t now, std::int64_t life);
  void Remove(Node node);
  // Turns an answered or stale entry back into a placeholder.
  void Refresh(Node node, std::uint64_t now, std::int64_t temporaryLife);
  static void CopyOut(const List& from, List& to);

  oxa::sync::RecursiveMutex mutex_;
  std::uint32_t limit_ = 0;
  std::uint32_t sequence_ = 0;
  KeyIndex keyIndex_;
  std::set<Node, ExpiryLess> expiryIndex_;
};

// The event the tables' reports set and waiting questions wait on. Each set moves a
// generation count on, so a waiter that read the count before its last look into the
// table cannot miss a report that came between that look and its wait.
class ChangeEvent {
 public:
  ChangeEvent() = default;
  ~ChangeEvent();
  ChangeEvent(const ChangeEvent&) = delete;
  ChangeEvent& operator=(const ChangeEvent&) = delete;

  // Makes the condition variable; the mapped errno on failure.
  oxa::result_t Init() noexcept;
  std::uint64_t Generation();
  // Wakes every waiter.
  void Set();
  // Waits until the generation differs from seen or milliseconds have passed.
  void WaitChanged(std::uint64_t seen, std::uint32_t milliseconds);

 private:
  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t condition_{};
  bool ready_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace detail

class DnsResolverCacheImpl : public IDnsResolverCache,
                             public IDnsResolverCacheConstructor,
                             public IDnsResolverCacheSettings,
                             public internal::IDnsResolverCacheClientIface,
                             public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IDnsResolverCache, IDnsResolverCacheConstructor, IDnsResolverCacheSettings,
                                         internal::IDnsResolverCacheClientIface>;
  using creation_policy = oxa::LocatorObjectFactory;

  static constexpr std::int64_t kDefaultPositiveTtl = 864000000000;  // one day
  static constexpr std::int64_t kDefaultNegativeTtl = 36000000000;   // one hour
  static constexpr std::int64_t kDefaultWaitTimeout = 6000000000;    // 600 seconds

  explicit DnsResolverCacheImpl(oxa::IServiceLocator* locator);
  ~DnsResolverCacheImpl();

  // Creates the condition variable of the change event.
  oxa::result_t FinishConstruction() noexcept { return event_.Init(); }

  oxa::result_t CreateCachedForwardResolver(IForwardResolver* resolver, IForwardResolver** out) override;
  oxa::result_t CreateCachedReverseLookuper(IReverseLookuper* resolver, IReverseLookuper** out) override;
  oxa::result_t Clear() override;

  oxa::result_t Construct(const DnsResolverCacheSettings* settings) override;
  oxa::result_t SetSettings(const DnsResolverCacheSettings* settings) override;
  oxa::result_t GetSettings(DnsResolverCacheSettings* settings) override;

  oxa::result_t ForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request,
                                  address_list_t& addresses) override;
  oxa::result_t ReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request,
                              host_name_list_t& names) override;
  oxa::result_t FailedForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request) override;
  oxa::result_t FailedReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request) override;
  oxa::result_t SucceededForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request,
                                           const address_list_t& addresses) override;
  oxa::result_t SucceededReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request,
                                       const host_name_list_t& names) override;

 private:
  template <class Key, class List>
  oxa::result_t InternalResolve(detail::CacheTable<Key, List>& table, const Key& key, const DnsCacheRequest& request,
                                List& out);
  template <class Key, class List>
  oxa::result_t Report(detail::CacheTable<Key, List>& table, const Key& key, const DnsCacheRequest* request,
                       const List* results, const char* text);
  void TraceResult(oxa::result_t result);

  oxa::sync::RecursiveMutex settingsMutex_;
  DnsResolverCacheSettings settings_;
  detail::CacheTable<oxa::string16_t, address_list_t> forward_;
  detail::CacheTable<oxa::string8_t, host_name_list_t> reverse_;
  detail::ChangeEvent event_;
};

// The class-id lookup of the cache and of the resolver factory: 0x6c3802c3 gives the one
// static CachedDnsResolverFactory, 0x89a14d89 a new class factory of DnsResolverCacheImpl;
// any other id sets *out to null and gives 0x80000043.
oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out);

}  // namespace dns_resolver
