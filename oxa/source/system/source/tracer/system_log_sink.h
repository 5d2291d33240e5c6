// Where the system log channel sends its lines: the POSIX system log (openlog, syslog with
// the format "%s\n", closelog) unless a test installs a sink of its own. The open log is
// state of the whole process, and so is the sink.
#pragma once

#include <cstdint>

namespace oxa::tracer {

class SystemLogSink {
 public:
  // openlog: the identity text must stay valid until Close.
  virtual void Open(const char* identity, int option, int facility) noexcept = 0;
  // syslog(priority, "%s\n", text).
  virtual void Log(int priority, const char* text) noexcept = 0;
  // closelog.
  virtual void Close() noexcept = 0;

 protected:
  ~SystemLogSink() = default;
};

// The sink in use (the system log unless replaced).
SystemLogSink& GetSystemLogSink() noexcept;
// Installs sink (null restores the system log) and returns the one it replaced. The caller
// keeps the sink alive while it is installed; no channel may be writing meanwhile.
SystemLogSink* SetSystemLogSink(SystemLogSink* sink) noexcept;

// The system-log priority of a trace level, by the level rounded down to a multiple of
// 100: LOG_EMERG below 100, LOG_ALERT, LOG_CRIT, LOG_ERR for 100 to 399, LOG_WARNING for
// 400 to 599, LOG_NOTICE for 600, LOG_INFO for 700, LOG_DEBUG from 800 on.
int SystemLogPriority(std::uint32_t level) noexcept;

}  // namespace oxa::tracer
