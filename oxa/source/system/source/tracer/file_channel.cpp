#include "file_channel.h"

#include "oxa/system/sync/lock_traits.h"

namespace oxa::tracer {

FileChannel::FileChannel(IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_fileName(GetAllocator()),
      m_headerText(GetAllocator()),
      m_configuredKey(GetAllocator()),
      m_traceFile(GetAllocator()) {}

FileChannel::~FileChannel() {
  m_traceFile.CloseWithFooter();
  WipeScrambleKey(m_configuredKey);
}

result_t FileChannel::Initialize(const char16_t* fileName, const char* headerText,
                                 types::range_t<const std::uint8_t*> key) {
  if (!fileName) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  try {
    m_fileName = fileName;
    if (headerText) m_headerText = headerText;
    AssignScrambleKey(m_configuredKey, key);
  } catch (...) {
    return eOutOfMemory;
  }
  return m_traceFile.OpenForAppending(m_fileName.c_str(), m_configuredKey, m_headerText);
}

result_t FileChannel::Write(const TraceRecord* record) {
  if (!record) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  if (!m_traceFile.IsOpen()) return sFalse;
  return m_traceFile.WriteRecord(*record);
}

result_t FileChannel::SetFileName(const char16_t* name) {
  if (!name) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  if (m_fileName == name) return sFalse;
  string16_t stored(GetAllocator());
  try {
    stored = name;
  } catch (...) {
    return eOutOfMemory;
  }
  m_traceFile.CloseWithFooter();
  m_fileName.swap(stored);
  return m_traceFile.OpenForAppending(m_fileName.c_str(), m_configuredKey, m_headerText);
}

result_t FileChannel::GetFileName(string16_t* name) {
  if (!name) return eInvalidArgument;
  sync::ScopedLock guard(m_lock.native());
  try {
    *name = m_fileName;
  } catch (...) {
    return eOutOfMemory;
  }
  return sOk;
}

result_t FileChannel::Flush() {
  sync::ScopedLock guard(m_lock.native());
  return m_traceFile.Flush();
}

}  // namespace oxa::tracer
