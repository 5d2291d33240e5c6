#include "host_resolver.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

#include "trace_line.h"
#include "oxa/rtl/posix_result.h"

namespace dns_client {

namespace {
constexpr const char* kPrefix = "dnsclnt\t";
constexpr std::uint32_t kDefaultTimeoutMs = 5000;
}  // namespace

HostResolver::HostResolver(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {
  ostrin::Trace(GetTracer(), oxa::ITracer::kInfo, kPrefix, "HostResolver::HostResolver: ",
                      static_cast<const void*>(this));
}

HostResolver::~HostResolver() {
  ostrin::Trace(GetTracer(), oxa::ITracer::kInfo, kPrefix, "HostResolver::~HostResolver: ",
                      static_cast<const void*>(this));
}

oxa::result_t HostResolver::Resolve(const oxa::string8_t& host, address_list_t& result) {
  return Resolve(host, result, kDefaultTimeoutMs);
}

oxa::result_t HostResolver::Resolve(const oxa::string8_t& host, address_list_t& result, std::uint32_t) {
  return ResolveCore(host, result);
}

oxa::result_t HostResolver::Resolve(const oxa::string8_t& host, std::uint32_t, address_list_t& result) {
  return ResolveCore(host, result);
}

oxa::result_t HostResolver::ResolveCore(const oxa::string8_t& host, address_list_t& result) noexcept {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int error = ::getaddrinfo(host.c_str(), "2121", &hints, &found);
  if (error != 0) {
    const int systemError = errno;
    ostrin::Trace(GetTracer(), oxa::ITracer::kError, kPrefix, "getaddrinfo() failed: ", error);
    return error == EAI_SYSTEM ? oxa::posix::ResultFromErrno(systemError) : oxa::eFail;
  }
  try {
    for (const addrinfo* a = found; a; a = a->ai_next) {
      char text[512] = {};
      if (a->ai_addrlen == sizeof(sockaddr_in6))
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, text, 512);
      else if (a->ai_addrlen == sizeof(sockaddr_in))
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, text, 256);
      result.push_back(oxa::string8_t(text, result.get_allocator()));
      ostrin::Trace(GetTracer(), oxa::ITracer::kInfo, kPrefix, "+++ Resolved address is: ", text);
    }
    ::freeaddrinfo(found);
    found = nullptr;
    if (result.size() >= 2) {
      // Keep the first of each text, in order.
      address_list_t::size_type kept = 0;
      for (address_list_t::size_type i = 0; i < result.size(); ++i) {
        bool seen = false;
        for (address_list_t::size_type j = 0; j < kept && !seen; ++j)
          seen = result[j].size() == result[i].size() &&
                 std::equal(result[j].data(), result[j].data() + result[j].size(), result[i].data());
        if (!seen) {
          if (kept != i) result[kept] = std::move(result[i]);
          ++kept;
        }
      }
      result.resize(kept);
    }
    return oxa::sOk;
  } catch (...) {
    if (found) ::freeaddrinfo(found);
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kPrefix);
  }
}

oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
  if (clsid == kClsidHostResolver)
    return oxa::CreateClassFactory<HostResolver>(locator, oxa::iid_of<oxa::IObjectFactory>,
                                                 reinterpret_cast<void**>(out));
  *out = nullptr;
  return oxa::eNotImplemented;
}

}  // namespace dns_client
