#include "console_channel.h"

#include <cstdio>

#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa::tracer {

namespace {

// The lock of every console channel of the process. It is never destroyed, so that a
// line traced while the process exits still finds it.
pthread_mutex_t& ConsoleLock() {
  static sync::RecursiveMutex* lock = new sync::RecursiveMutex();
  return lock->native();
}

// Created when the module is loaded, before any channel can write.
[[maybe_unused]] const bool kConsoleLockCreated = (ConsoleLock(), true);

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
