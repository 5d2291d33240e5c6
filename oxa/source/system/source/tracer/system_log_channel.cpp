#include "system_log_channel.h"

#include <syslog.h>

#include <cstring>

#include "oxa/system/sync/lock_traits.h"
#include "system_log_sink.h"

namespace oxa::tracer {

SystemLogChannel::SystemLogChannel() : m_identity(kDefaultSystemLogIdentity), m_facility(LOG_LOCAL6) { OpenLog(); }

SystemLogChannel::~SystemLogChannel() {
  GetSystemLogSink().Close();
}

result_t SystemLogChannel::FinishConstruction() {
  return m_lock.Init();
}

void SystemLogChannel::OpenLog() noexcept { GetSystemLogSink().Open(m_identity.c_str(), LOG_PID, m_facility); }

result_t SystemLogChannel::Write(const TraceRecord* record) {
  if (!record) return eInvalidArgument;
  string8_t line;
  try {
    if (record->prefix.first) line.append(record->prefix.first, static_cast<std::uint32_t>(record->prefix.size()));
    if (record->text.first) line.append(record->text.first, static_cast<std::uint32_t>(record->text.size()));
  } catch (...) {
    return eOutOfMemory;
  }
  sync::ScopedReadLock guard(m_lock.native());
  GetSystemLogSink().Log(SystemLogPriority(record->level), line.c_str());
  return sOk;
}

result_t SystemLogChannel::SetIdentity(const char* identity) {
  if (!identity) return eInvalidArgument;
  sync::ScopedWriteLock guard(m_lock.native());
  if (m_identity == identity) return sOk;
  string8_t stored;
  try {
    stored = identity;
  } catch (...) {
    return eOutOfMemory;
  }
  // The system log keeps a pointer to the identity: it is replaced only while closed.
  GetSystemLogSink().Close();
  m_identity.swap(stored);
  OpenLog();
  return sOk;
}

result_t SystemLogChannel::GetIdentity(string8_t* identity) {
  if (!identity) return eInvalidArgument;
  sync::ScopedReadLock guard(m_lock.native());
  try {
    identity->assign(m_identity.data(), m_identity.size());
  } catch (...) {
    return eOutOfMemory;
  }
  return sOk;
}

result_t SystemLogChannel::SetFacility(std::int32_t facility) {
  sync::ScopedWriteLock guard(m_lock.native());
  if (facility == m_facility) return sOk;
  GetSystemLogSink().Close();
  m_facility = facility;
  OpenLog();
  return sOk;
}

result_t SystemLogChannel::GetFacility(std::int32_t* facility) {
  if (!facility) return eInvalidArgument;
  sync::ScopedReadLock guard(m_lock.native());
  *facility = m_facility;
  return sOk;
}

}  // namespace oxa::tracer
