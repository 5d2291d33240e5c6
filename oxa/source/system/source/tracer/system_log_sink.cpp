#include "system_log_sink.h"

#include <syslog.h>

#include <atomic>

namespace oxa::tracer {

namespace {

class PosixSystemLog final : public SystemLogSink {
 public:
  void Open(const char* identity, int option, int facility) noexcept override { ::openlog(identity, option, facility); }
  void Log(int priority, const char* text) noexcept override { ::syslog(priority, "%s\n", text); }
  void Close() noexcept override { ::closelog(); }
};

PosixSystemLog& SystemLog() noexcept {
  static PosixSystemLog log;
  return log;
}

std::atomic<SystemLogSink*> g_sink{nullptr};

}  // namespace

SystemLogSink& GetSystemLogSink() noexcept {
  SystemLogSink* sink = g_sink.load(std::memory_order_acquire);
  return sink ? *sink : SystemLog();
}

SystemLogSink* SetSystemLogSink(SystemLogSink* sink) noexcept {
  return g_sink.exchange(sink, std::memory_order_acq_rel);
}

int SystemLogPriority(std::uint32_t level) noexcept {
  static constexpr int kByHundreds[] = {LOG_EMERG,   LOG_ALERT,  LOG_CRIT, LOG_ERR,  LOG_WARNING,
                                        LOG_WARNING, LOG_NOTICE, LOG_INFO, LOG_DEBUG};
  const std::uint32_t index = level / 100;
  return index < sizeof(kByHundreds) / sizeof(kByHundreds[0]) ? kByHundreds[index] : LOG_DEBUG;
}

}  // namespace oxa::tracer
