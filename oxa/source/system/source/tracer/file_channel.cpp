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
  CloseFile();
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
  return OpenFile();
}

result_t FileChannel::OpenFile() noexcept {
  result_t r = m_traceFile.Open(m_fileName.c_str(), posix::File::kOpenAlways, m_configuredKey);
  if (Failed(r)) return r;
  r = m_traceFile.SeekToEnd();
  if (Failed(r)) return r;
  return m_traceFile.WriteHeader(m_headerText);
}

void FileChannel::CloseFile() noexcept {
  if (!m_traceFile.IsOpen()) return;
  m_traceFile.WriteFooter();
  m_traceFile.Close();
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
  CloseFile();
  m_fileName.swap(stored);
  return OpenFile();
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
