#include "plain_resolvers.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <wchar.h>

#include <cwchar>
#include <memory>
#include <string>

#include "cache_client.h"
#include "host_name_conversion.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/lock_traits.h"

namespace dns_resolver {

namespace {

using AddrInfoPtr = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// The code of a resolver call that reported EAI_SYSTEM. A system failure that left errno
// at 0 is still a failure, so it gives 0x8000004b rather than success.
oxa::result_t SystemFailure(int error) noexcept {
  return error == 0 ? oxa::eFail : oxa::posix::ResultFromErrno(error);
}

// getaddrinfo for a host with canonical names, stream sockets and any family.
oxa::result_t AskSystemForAddresses(const char* host, AddrInfoPtr& found) noexcept {
  addrinfo hints{};
  hints.ai_flags = AI_CANONNAME;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  errno = 0;
  const int status = ::getaddrinfo(host, nullptr, &hints, &list);
  if (status != 0) return status == EAI_SYSTEM ? SystemFailure(errno) : oxa::eFail;
  found.reset(list);
  return oxa::sOk;
}

// The multibyte text of the current locale for code points (all of them ASCII here).
oxa::result_t Narrow(const std::u32string& name, std::string& out) {
  std::wstring wide(name.begin(), name.end());
  const wchar_t* source = wide.c_str();
  std::mbstate_t state{};
  const std::size_t length = ::wcsnrtombs(nullptr, &source, wide.size(), 0, &state);
  if (length == static_cast<std::size_t>(-1)) return oxa::eFail;
  out.assign(length, '\0');
  source = wide.c_str();
  state = std::mbstate_t{};
  ::wcsnrtombs(out.data(), &source, wide.size(), length, &state);
  return oxa::sOk;
}

// The code points of a multibyte text of the current locale.
oxa::result_t Widen(const char* text, std::u32string& out) {
  const char* source = text;
  std::mbstate_t state{};
  const std::size_t inLength = std::char_traits<char>::length(text);
  const std::size_t length = ::mbsnrtowcs(nullptr, &source, inLength, 0, &state);
  if (length == static_cast<std::size_t>(-1)) return oxa::eFail;
  std::wstring wide(length, L'\0');
  source = text;
  state = std::mbstate_t{};
  ::mbsnrtowcs(wide.data(), &source, inLength, length, &state);
  out.assign(wide.begin(), wide.end());
  return oxa::sOk;
}

// Cuts the list to maxResults entries when the options ask for a limit.
template <class List>
void CutToMaxResults(List& list, const DnsRequestOptions* options) {
  if (options && options->maxResults != 0 && list.size() > options->maxResults) list.resize(options->maxResults);
}

}  // namespace

template <class Resolver>
oxa::result_t PlainResolverBase<Resolver>::FinishConstruction() noexcept {
  oxa::objptr_t<oxa::Object<detail::CacheClient, oxa::LocatorObjectFactory>> client;
  const oxa::result_t r = oxa::CreateObject(this->GetServiceLocator(), client);
  if (r < 0) return r;
  return client->QueryInterface(oxa::iid_of<internal::IDnsResolverCacheClient>, cacheClient_.receive());
}

template <class Resolver>
oxa::result_t PlainResolverBase<Resolver>::Construct(const DnsResolverSettings* settings) {
  if (!settings) return oxa::sOk;
  return SetSettings(settings);
}

template <class Resolver>
oxa::result_t PlainResolverBase<Resolver>::SetSettings(const DnsResolverSettings* settings) {
  if (!settings) return oxa::eInvalidArgument;
  try {
    oxa::sync::ScopedLock guard(mutex_.native());
    waitTimeout_ = settings->waitTimeout;
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

template <class Resolver>
oxa::result_t PlainResolverBase<Resolver>::GetSettings(DnsResolverSettings* settings) {
  if (!settings) return oxa::eInvalidArgument;
  try {
    oxa::sync::ScopedLock guard(mutex_.native());
    settings->waitTimeout = waitTimeout_;
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

template <class Resolver>
oxa::result_t PlainResolverBase<Resolver>::AttachCache(internal::IDnsResolverCacheClientIface* cache) {
  return cacheClient_->AttachCache(cache);
}

template <class Resolver>
oxa::result_t PlainResolverBase<Resolver>::DetachCache(internal::IDnsResolverCacheClientIface* cache) {
  return cacheClient_->DetachCache(cache);
}

template class PlainResolverBase<IForwardResolver>;
template class PlainResolverBase<IReverseLookuper>;

oxa::result_t ForwardResolver::Resolve(const oxa::string16_t& host, const DnsRequestOptions* options,
                                       address_list_t& addresses) {
  if (host.empty()) return oxa::eInvalidArgument;
  try {
    std::u32string name = detail::DecodeUtf16(host);
    bool ascii = true;
    for (char32_t c : name) ascii = ascii && c <= 127;
    if (!ascii) {
      std::u32string converted;
      const oxa::result_t r = detail::ToAsciiHostName(name, converted);
      if (r < 0) return r;
      name = std::move(converted);
    }
    std::string narrow;
    if (Narrow(name, narrow) < 0) return oxa::eFail;

    AddrInfoPtr found(nullptr, ::freeaddrinfo);
    const oxa::result_t r = AskSystemForAddresses(narrow.c_str(), found);
    if (r < 0) return r;
    for (const addrinfo* record = found.get(); record; record = record->ai_next) {
      char text[INET6_ADDRSTRLEN] = {};
      const char* written = nullptr;
      if (record->ai_family == AF_INET6)
        written = ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(record->ai_addr)->sin6_addr, text,
                              INET6_ADDRSTRLEN);
      else if (record->ai_family == AF_INET)
        written = ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(record->ai_addr)->sin_addr, text,
                              INET_ADDRSTRLEN);
      else
        continue;
      if (!written) return SystemFailure(errno);
      addresses.push_back(oxa::string8_t(text, addresses.get_allocator()));
    }
    found.reset();
    CutToMaxResults(addresses, options);
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t ReverseLookuper::Lookup(const oxa::string8_t& address, const DnsRequestOptions* options,
                                      host_name_list_t& names) {
  try {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
      v6->sin6_family = AF_INET6;
      length = sizeof(sockaddr_in6);
    } else {
      return oxa::eFail;
    }

    char host[256] = {};
    errno = 0;
    const int status =
        ::getnameinfo(reinterpret_cast<const sockaddr*>(&storage), length, host, sizeof host, nullptr, 0, NI_NAMEREQD);
    if (status != 0) return status == EAI_SYSTEM ? SystemFailure(errno) : oxa::eFail;

    AddrInfoPtr found(nullptr, ::freeaddrinfo);
    const oxa::result_t r = AskSystemForAddresses(host, found);
    if (r < 0) return r;
    for (const addrinfo* record = found.get(); record; record = record->ai_next) {
      if (!record->ai_canonname) continue;
      std::u32string name;
      if (Widen(record->ai_canonname, name) < 0) return oxa::eFail;
      if (detail::BeginsWithAcePrefix(name)) {
        std::u32string decoded;
        const oxa::result_t d = detail::ToUnicodeHostName(name, decoded);
        if (d < 0) return d;
        name = std::move(decoded);
      }
      oxa::string16_t text(names.get_allocator());
      if (detail::AppendUtf16(name, text) < 0) return oxa::eFail;
      names.push_back(std::move(text));
    }
    found.reset();
    CutToMaxResults(names, options);
    return oxa::sOk;
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t GetPlainResolverObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid,
                                            oxa::IObjectFactory** out) {
  if (!out) return oxa::eInvalidArgument;
  if (clsid == kClsidForwardResolver)
    return oxa::CreateClassFactory<ForwardResolver>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                    reinterpret_cast<void**>(out));
  if (clsid == kClsidReverseLookuper)
    return oxa::CreateClassFactory<ReverseLookuper>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                    reinterpret_cast<void**>(out));
  *out = nullptr;
  return oxa::eNotImplemented;
}

}  // namespace dns_resolver
