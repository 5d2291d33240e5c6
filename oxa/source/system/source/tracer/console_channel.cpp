#include "console_channel.h"

#include <cstdio>

#include "oxa/system/sync/lock_traits.h"

namespace oxa::tracer {

namespace {

// The lock of every console channel of the process: statically initialised and never
// destroyed, so that a line traced while the process exits still finds it, and nothing is
// left on the heap when the module is unloaded.
pthread_mutex_t& ConsoleLock() {
  static pthread_mutex_t lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
  return lock;
}

void WriteRange(const types::range_t<const char*>& range) noexcept {
  if (range.first && range.last > range.first)
    std::fwrite(range.first, 1, static_cast<std::size_t>(range.last - range.first), stdout);
}

}  // namespace

ConsoleChannel::ConsoleChannel(IServiceLocator* locator) : ObjectRootEx(locator) {}

result_t ConsoleChannel::Write(const TraceRecord* record) {
  if (!record) return eInvalidArgument;
  sync::ScopedLock guard(ConsoleLock());
  WriteRange(record->prefix);
  WriteRange(record->text);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (std::ferror(stdout)) {
    std::clearerr(stdout);
    return eFail;
  }
  return sOk;
}

}  // namespace oxa::tracer
