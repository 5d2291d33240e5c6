#include "dns_resolver_cache.h"

#include <algorithm>
#include <string>

#include "cached_resolvers.h"
#include "oxa/rtl/datetime.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/text_conversion.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/timed_condition_wait.h"

namespace dns_resolver {

namespace {

// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kEpochDifference = 116444736000000000ull;
// Largest number of stale entries removed besides a reused one per new placeholder.
constexpr int kStaleSweep = 20;
// The sequence counter runs from 0 to this value, then starts again.
constexpr std::uint32_t kLastSequence = 65536;

std::uint64_t Now() { return static_cast<std::uint64_t>(oxa::datetime::GetSystemTime()) + kEpochDifference; }

std::string TraceText(const oxa::string8_t& text) { return std::string(text.data(), text.size()); }

std::string TraceText(const oxa::string16_t& text) {
  std::string out(oxa::text::CountUtf16ToUtf8(text.data(), text.data() + text.size()), '\0');
  oxa::text::WriteUtf16ToUtf8(text.data(), text.data() + text.size(), out.data());
  return out;
}

// One line "dnscache\t<text><suffix>" at level 700.
void TraceInfo(oxa::ITracer* tracer, const char* text, const std::string& suffix = std::string()) noexcept {
  if (!tracer) return;
  char* buffer = nullptr;
  if (tracer->CreateMessage(oxa::ITracer::kInfo, &buffer, 512) != oxa::sOk) return;
  oxa::detail::TraceStream s(tracer, buffer, 512);
  s << "dnscache\t" << text << suffix.c_str();
  s.Commit();
}

}  // namespace

namespace detail {

template <class Key, class List>
void CacheTable<Key, List>::SetExpiry(Node node, std::uint64_t now, std::int64_t life) {
  expiryIndex_.erase(node);
  node->second.expiry = now + static_cast<std::uint64_t>(life) + sequence_;
  sequence_ = sequence_ == kLastSequence ? 0 : sequence_ + 1;
  expiryIndex_.insert(node);
}

template <class Key, class List>
void CacheTable<Key, List>::Remove(Node node) {
  expiryIndex_.erase(node);
  keyIndex_.erase(node);
}

template <class Key, class List>
void CacheTable<Key, List>::Refresh(Node node, std::uint64_t now, std::int64_t temporaryLife) {
  Entry& entry = node->second;
  entry.flags = Entry::kInProgress | (entry.flags & Entry::kKeyFlag);
  entry.results.clear();
  SetExpiry(node, now, temporaryLife ? temporaryLife : DnsResolverCacheImpl::kDefaultWaitTimeout);
}

template <class Key, class List>
void CacheTable<Key, List>::CopyOut(const List& from, List& to) {
  to.clear();
  for (const auto& item : from) to.push_back(typename List::value_type(item.data(), item.size(), to.get_allocator()));
}

template <class Key, class List>
oxa::result_t CacheTable<Key, List>::FindEntryOrInsertTemporary(const Key& key, const DnsCacheRequest& request,
                                                                std::int64_t temporaryLife, std::uint64_t now,
                                                                List& out) {
  oxa::sync::ScopedLock guard(mutex_.native());
  EntryKey entryKey = MakeKey(key, request);
  auto found = keyIndex_.find(entryKey);
  if (found != keyIndex_.end()) {
    Entry& entry = found->second;
    if (now < entry.expiry) {
      if (entry.flags & Entry::kInProgress) return oxa::eLocked;
      const bool usable = entry.maxResults == 0 ||
                          (request.maxResults != 0 && request.maxResults <= entry.maxResults) ||
                          entry.results.size() != entry.maxResults;
      if (usable) {
        if (entry.flags & Entry::kFailed) return oxa::eNotFound;
        CopyOut(entry.results, out);
        return oxa::sOk;
      }
    }
    Refresh(found, now, temporaryLife);
    return oxa::eNotMatched;
  }

  if (limit_ != 0)
    while (!expiryIndex_.empty() && expiryIndex_.size() >= limit_) Remove(*expiryIndex_.begin());
  // The earliest entry, when stale, gives way to the placeholder; then a few more stale
  // entries go.
  if (!expiryIndex_.empty() && now >= (*expiryIndex_.begin())->second.expiry) Remove(*expiryIndex_.begin());
  for (int i = 0; i < kStaleSweep && !expiryIndex_.empty() && now >= (*expiryIndex_.begin())->second.expiry; ++i)
    Remove(*expiryIndex_.begin());

  Entry placeholder;
  placeholder.results = List(out.get_allocator());
  placeholder.flags = Entry::kInProgress | (request.keyFlag ? Entry::kKeyFlag : 0);
  placeholder.maxResults = request.maxResults;
  auto inserted = keyIndex_.emplace(std::move(entryKey), std::move(placeholder)).first;
  SetExpiry(inserted, now, temporaryLife ? temporaryLife : DnsResolverCacheImpl::kDefaultWaitTimeout);
  return oxa::eNotMatched;
}

template <class Key, class List>
oxa::result_t CacheTable<Key, List>::FindEntry(const Key& key, const DnsCacheRequest& request, std::uint64_t now,
                                               List& out) {
  oxa::sync::ScopedLock guard(mutex_.native());
  auto found = keyIndex_.find(MakeKey(key, request));
  if (found == keyIndex_.end() || now >= found->second.expiry) return oxa::eNotFound;
  if (found->second.flags & Entry::kInProgress) return oxa::eLocked;
  if (found->second.flags & Entry::kFailed) return oxa::eNotFound;
  CopyOut(found->second.results, out);
  return oxa::sOk;
}

template <class Key, class List>
void CacheTable<Key, List>::Succeeded(const Key& key, const DnsCacheRequest& request, const List& results,
                                      std::int64_t life, std::uint64_t now) {
  oxa::sync::ScopedLock guard(mutex_.native());
  auto found = keyIndex_.find(MakeKey(key, request));
  if (found == keyIndex_.end()) return;
  Entry& entry = found->second;
  entry.flags &= Entry::kKeyFlag;
  CopyOut(results, entry.results);
  SetExpiry(found, now, life);
}

template <class Key, class List>
void CacheTable<Key, List>::Failed(const Key& key, const DnsCacheRequest& request, std::int64_t life,
                                   std::uint64_t now) {
  oxa::sync::ScopedLock guard(mutex_.native());
  auto found = keyIndex_.find(MakeKey(key, request));
  if (found == keyIndex_.end()) return;
  Entry& entry = found->second;
  entry.flags = Entry::kFailed | (entry.flags & Entry::kKeyFlag);
  SetExpiry(found, now, life);
}

template <class Key, class List>
void CacheTable<Key, List>::SetLimit(std::uint32_t limit) {
  oxa::sync::ScopedLock guard(mutex_.native());
  if (limit != 0 && limit < limit_)
    while (expiryIndex_.size() > limit) Remove(*expiryIndex_.begin());
  limit_ = limit;
}

template <class Key, class List>
void CacheTable<Key, List>::Clear() {
  oxa::sync::ScopedLock guard(mutex_.native());
  expiryIndex_.clear();
  keyIndex_.clear();
}

template <class Key, class List>
std::size_t CacheTable<Key, List>::Size() {
  oxa::sync::ScopedLock guard(mutex_.native());
  return expiryIndex_.size();
}

template class CacheTable<oxa::string16_t, address_list_t>;
template class CacheTable<oxa::string8_t, host_name_list_t>;

ChangeEvent::~ChangeEvent() {
  if (ready_) pthread_cond_destroy(&condition_);
  pthread_mutex_destroy(&mutex_);
}

oxa::result_t ChangeEvent::Init() noexcept {
  if (ready_) return oxa::sOk;
  const oxa::result_t r = oxa::posix::InitMonotonicCondition(condition_);
  if (r < 0) return r;
  ready_ = true;
  return oxa::sOk;
}

std::uint64_t ChangeEvent::Generation() {
  oxa::sync::ScopedLock guard(mutex_);
  return generation_;
}

void ChangeEvent::Set() {
  oxa::sync::ScopedLock guard(mutex_);
  ++generation_;
  pthread_cond_broadcast(&condition_);
}

void ChangeEvent::WaitChanged(std::uint64_t seen, std::uint32_t milliseconds) {
  oxa::sync::ScopedLock guard(mutex_);
  if (generation_ == seen) oxa::posix::TimedConditionWait(condition_, mutex_, milliseconds);
}

}  // namespace detail

DnsResolverCacheImpl::DnsResolverCacheImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {
  settings_.positiveTtl = kDefaultPositiveTtl;
  settings_.negativeTtl = kDefaultNegativeTtl;
}

DnsResolverCacheImpl::~DnsResolverCacheImpl() = default;

oxa::result_t DnsResolverCacheImpl::CreateCachedForwardResolver(IForwardResolver* resolver, IForwardResolver** out) {
  return detail::CreateCachedResolver(GetServiceLocator(), static_cast<internal::IDnsResolverCacheClientIface*>(this),
                                      resolver, out);
}

oxa::result_t DnsResolverCacheImpl::CreateCachedReverseLookuper(IReverseLookuper* resolver, IReverseLookuper** out) {
  return detail::CreateCachedResolver(GetServiceLocator(), static_cast<internal::IDnsResolverCacheClientIface*>(this),
                                      resolver, out);
}

oxa::result_t DnsResolverCacheImpl::Clear() {
  try {
    forward_.Clear();
    reverse_.Clear();
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t DnsResolverCacheImpl::Construct(const DnsResolverCacheSettings* settings) {
  return SetSettings(settings);
}

oxa::result_t DnsResolverCacheImpl::SetSettings(const DnsResolverCacheSettings* settings) {
  if (!settings) return oxa::eInvalidArgument;
  try {
    {
      oxa::sync::ScopedLock guard(settingsMutex_.native());
      settings_ = *settings;
    }
    forward_.SetLimit(settings->maxForwardEntries);
    reverse_.SetLimit(settings->maxReverseEntries);
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t DnsResolverCacheImpl::GetSettings(DnsResolverCacheSettings* settings) {
  if (!settings) return oxa::eInvalidArgument;
  try {
    oxa::sync::ScopedLock guard(settingsMutex_.native());
    *settings = settings_;
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

void DnsResolverCacheImpl::TraceResult(oxa::result_t result) {
  switch (result) {
    case oxa::sOk:
      TraceInfo(GetTracer(), "found in cache");
      break;
    case oxa::eNotMatched:
      TraceInfo(GetTracer(), "not found in cache - query resolver");
      break;
    case oxa::eLocked:
      TraceInfo(GetTracer(), "found in cache - query is in progress - waiting");
      break;
    case oxa::eNotFound:
      TraceInfo(GetTracer(), "found in cache - wasn`t resolved");
      break;
    default:
      TraceInfo(GetTracer(), "unspecified result ", std::to_string(result));
  }
}

template <class Key, class List>
oxa::result_t DnsResolverCacheImpl::InternalResolve(detail::CacheTable<Key, List>& table, const Key& key,
                                                    const DnsCacheRequest& request, List& out) {
  std::int64_t temporaryLife;
  {
    oxa::sync::ScopedLock guard(settingsMutex_.native());
    temporaryLife = std::max(settings_.positiveTtl, settings_.negativeTtl);
  }
  if (temporaryLife == 0) temporaryLife = kDefaultPositiveTtl;
  TraceInfo(GetTracer(), "InternalResolve FindEntryOrInsertTemporary with temporary TTL=",
            std::to_string(temporaryLife));
  oxa::result_t result = table.FindEntryOrInsertTemporary(key, request, temporaryLife, Now(), out);
  TraceResult(result);
  if (result != oxa::eLocked) return result;

  const std::uint64_t deadline =
      Now() + static_cast<std::uint64_t>(request.waitTimeout ? request.waitTimeout : kDefaultWaitTimeout);
  for (;;) {
    const std::uint64_t generation = event_.Generation();
    std::uint64_t now = Now();
    if (now >= deadline) {
      result = oxa::eNotFound;
      break;
    }
    result = table.FindEntry(key, request, now, out);
    if (result != oxa::eLocked) break;
    now = Now();
    if (now >= deadline) {
      result = oxa::eNotFound;
      break;
    }
    event_.WaitChanged(generation, static_cast<std::uint32_t>(std::min<std::uint64_t>((deadline - now) / 10000,
                                                                                        0xffffffffu)));
  }
  TraceResult(result);
  return result;
}

oxa::result_t DnsResolverCacheImpl::ForwardResolution(const oxa::string16_t& host, const DnsCacheRequest* request,
                                                      address_list_t& addresses) {
  if (!request) return oxa::eInvalidArgument;
  try {
    TraceInfo(GetTracer(), "forward resolution of ", TraceText(host));
    return InternalResolve(forward_, host, *request, addresses);
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t DnsResolverCacheImpl::ReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request,
                                                  host_name_list_t& names) {
  if (!request) return oxa::eInvalidArgument;
  try {
    TraceInfo(GetTracer(), "reverse lookup of ", TraceText(address));
    return InternalResolve(reverse_, address, *request, names);
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

template <class Key, class List>
oxa::result_t DnsResolverCacheImpl::Report(detail::CacheTable<Key, List>& table, const Key& key,
                                           const DnsCacheRequest* request, const List* results, const char* text) {
  if (!request) return oxa::eInvalidArgument;
  try {
    TraceInfo(GetTracer(), text, TraceText(key));
    std::int64_t life;
    {
      oxa::sync::ScopedLock guard(settingsMutex_.native());
      life = results ? settings_.positiveTtl : settings_.negativeTtl;
    }
    if (life == 0) life = results ? kDefaultPositiveTtl : kDefaultNegativeTtl;
    if (results)
      table.Succeeded(key, *request, *results, life, Now());
    else
      table.Failed(key, *request, life, Now());
    event_.Set();
    return oxa::sOk;
  } catch (...) {
    // Waiters look again rather than sleep through a report that could not be stored.
    event_.Set();
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t DnsResolverCacheImpl::FailedForwardResolution(const oxa::string16_t& host,
                                                            const DnsCacheRequest* request) {
  return Report<oxa::string16_t, address_list_t>(forward_, host, request, nullptr, "failed forward resolution of ");
}

oxa::result_t DnsResolverCacheImpl::FailedReverseLookup(const oxa::string8_t& address, const DnsCacheRequest* request) {
  return Report<oxa::string8_t, host_name_list_t>(reverse_, address, request, nullptr, "failed reverse lookup of ");
}

oxa::result_t DnsResolverCacheImpl::SucceededForwardResolution(const oxa::string16_t& host,
                                                               const DnsCacheRequest* request,
                                                               const address_list_t& addresses) {
  return Report(forward_, host, request, &addresses, "succeeded forward resolution of ");
}

oxa::result_t DnsResolverCacheImpl::SucceededReverseLookup(const oxa::string8_t& address,
                                                           const DnsCacheRequest* request,
                                                           const host_name_list_t& names) {
  return Report(reverse_, address, request, &names, "succeeded reverse lookup of ");
}

}  // namespace dns_resolver
