#include "os_info_provider.h"

#include <pthread.h>
#include <strings.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "oxa/rtl/exception.h"

namespace sys_info {

namespace {

constexpr const char* kProviderSourceFile = "include/oxa/system/detail/posix/sys_info";
constexpr std::int32_t kDestroyedLine = 115;

std::atomic<OsInfoProvider*> g_installed{nullptr};

// The records are built once on first use under one mutex; at exit a clean-up marks them
// destroyed, after which every access throws.
pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
bool g_built = false;
std::atomic<bool> g_destroyed{false};
OsRecord g_os;
ProcessorRecord g_processor;

void MarkDestroyed() { g_destroyed = true; }

// Leading decimal numbers of a release text such as "6.1.0-18-amd64".
void ParseVersion(const char* release, OsRecord& record) {
  std::uint32_t* parts[] = {&record.major, &record.minor, &record.bugfix};
  const char* p = release;
  for (std::uint32_t* part : parts) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) break;
    *part = static_cast<std::uint32_t>(std::strtoul(p, const_cast<char**>(&p), 10));
    if (*p != '.') break;
    ++p;
  }
}

class UnameProvider : public OsInfoProvider {
 public:
  OsRecord GetOsRecord() override {
    Build();
    return g_os;
  }
  ProcessorRecord GetProcessorRecord() override {
    Build();
    return g_processor;
  }

 private:
  static void Build() {
    if (g_destroyed)
      throw oxa::SystemException(kProviderSourceFile, kDestroyedLine, oxa::eFail,
                                 u"Destroyed information provider is used");
    if (pthread_mutex_lock(&g_mutex) != 0)
      throw oxa::SystemException(kProviderSourceFile, kDestroyedLine, oxa::eFail, u"Cannot lock mutex");
    if (!g_built) {
      utsname names{};
      if (::uname(&names) != 0) {
        g_os.error = oxa::eFail;
        g_processor.error = oxa::eFail;
      } else {
        g_os.kind = OsKindFromName(names.sysname);
        ParseVersion(names.release, g_os);
        ParseArchitecture(names.machine, g_os.architecture);
        g_processor.architecture = g_os.architecture;
      }
      g_processor.processorsOnline = ::sysconf(_SC_NPROCESSORS_ONLN);
      std::atexit(MarkDestroyed);
      g_built = true;
    }
    pthread_mutex_unlock(&g_mutex);
  }
};

UnameProvider g_default;

}  // namespace

OsInfoProvider& CurrentProvider() {
  OsInfoProvider* installed = g_installed.load();
  return installed ? *installed : g_default;
}

void InstallProvider(OsInfoProvider* provider) noexcept { g_installed = provider; }

std::uint32_t OsKindFromName(const char* sysname) noexcept {
  if (!sysname) return kOtherOs;
  if (::strcasecmp(sysname, "linux") == 0) return kLinux;
  if (::strcasecmp(sysname, "freebsd") == 0) return kFreeBsd;
  if (::strcasecmp(sysname, "darwin") == 0) return kDarwin;
  if (::strcasecmp(sysname, "openbsd") == 0) return kOpenBsd;
  return kOtherOs;
}

oxa::result_t ParseArchitecture(const char* machine, std::uint32_t& code) noexcept {
  if (!machine) return oxa::eInvalidArgument;
  if (std::strlen(machine) >= 4 && machine[0] == 'i' && std::isdigit(static_cast<unsigned char>(machine[1])) &&
      machine[2] == '8' && machine[3] == '6') {
    code = kX86;
    return oxa::sOk;
  }
  for (const char* name : {"AMD64", "x64", "Intel64", "EM64T", "x86_64", "x86-64"}) {
    if (::strcasecmp(machine, name) == 0) {
      code = kX64;
      return oxa::sOk;
    }
  }
  for (const char* name : {"IA64", "Itanium"}) {
    if (::strcasecmp(machine, name) == 0) {
      code = kIa64;
      return oxa::sOk;
    }
  }
  code = kOtherArchitecture;
  return oxa::sOk;
}

}  // namespace sys_info
