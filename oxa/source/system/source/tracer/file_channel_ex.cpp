#include "file_channel_ex.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/thread_runnable.h"

namespace oxa::tracer {

namespace {

// Releases a held main lock for the duration of a wait and takes it again.
class UnlockedScope {
 public:
  explicit UnlockedScope(sync::RecursiveMutex& lock) : m_lock(lock) { sync::MutexTraits::Unlock(m_lock.native()); }
  ~UnlockedScope() noexcept(false) { sync::MutexTraits::Lock(m_lock.native()); }
  UnlockedScope(const UnlockedScope&) = delete;
  UnlockedScope& operator=(const UnlockedScope&) = delete;

 private:
  sync::RecursiveMutex& m_lock;
};

char* AllocateBuffer() {
  void* p = std::calloc(FileChannelEx::kBufferSize, 1);
  if (!p) throw std::bad_alloc();
  return static_cast<char*>(p);
}

}  // namespace

FileChannelEx::FileChannelEx(IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_fileName(GetAllocator()),
      m_headerText(GetAllocator()),
      m_configuredKey(GetAllocator()),
      m_buffer(AllocateBuffer()),
      m_traceFile(GetAllocator()) {}

FileChannelEx::~FileChannelEx() {
  if (m_thread) {
    {
      sync::ScopedLock guard(m_mainLock.native());
      m_stopRequested = true;
    }
    m_dataEvent.Set();
    m_thread->Join();
    m_thread->Release();
    m_thread = nullptr;
  }
  m_traceFile.CloseWithFooter();
  WipeScrambleKey(m_configuredKey);
  std::free(m_buffer);
}

result_t FileChannelEx::FinishConstruction() {
  auto* runnable = detail::ThreadRunnableMemFn<FileChannelEx>::Create(this, &FileChannelEx::WriterLoop);
  if (!runnable) return eOutOfMemory;
  return posix::Thread::Start(&m_thread, runnable);
}

result_t FileChannelEx::Initialize(const char16_t* fileName, const char* headerText,
                                   types::range_t<const std::uint8_t*> key) {
  {
    sync::ScopedLock guard(m_mainLock.native());
    try {
      if (headerText) m_headerText = headerText;
      AssignScrambleKey(m_configuredKey, key);
    } catch (...) {
      return eOutOfMemory;
    }
  }
  return SetFileName(fileName);
}

void FileChannelEx::Wake() {
  m_wakePending = true;
  m_dataEvent.Set();
}

void FileChannelEx::Append(const char* data, std::size_t size) {
  while (size > 0) {
    std::uint32_t room;
    if (m_writePosition < m_readPosition)
      room = m_readPosition - 1 - m_writePosition;
    else
      room = (m_readPosition == 0 ? kBufferSize - 1 : kBufferSize) - m_writePosition;
    if (room == 0) {
      // Full: let the writer thread make room. The writers lock stays held, so no other
      // record gets inside this one.
      Wake();
      UnlockedScope unlocked(m_mainLock);
      m_progressEvent.Wait();
      continue;
    }
    const std::uint32_t n = size < room ? static_cast<std::uint32_t>(size) : room;
    std::memcpy(m_buffer + m_writePosition, data, n);
    m_writePosition = (m_writePosition + n) & kBufferMask;
    data += n;
    size -= n;
  }
}

result_t FileChannelEx::Write(const TraceRecord* record) {
  if (!record) return eInvalidArgument;
  sync::ScopedLock writers(m_writersLock.native());
  sync::ScopedLock guard(m_mainLock.native());
  if (record->prefix.first) Append(record->prefix.first, record->prefix.size());
  if (record->text.first) Append(record->text.first, record->text.size());
  Append("\n", 1);
  if (!m_wakePending) Wake();
  return m_lastWriteResult;
}

result_t FileChannelEx::SetFileName(const char16_t* name) {
  if (!name) return eInvalidArgument;
  sync::ScopedLock rename(m_renameLock.native());
  sync::ScopedLock guard(m_mainLock.native());
  if (m_fileName == name) return sOk;
  try {
    m_fileName = name;
  } catch (...) {
    return eOutOfMemory;
  }
  m_reopenRequested = true;
  Wake();
  {
    UnlockedScope unlocked(m_mainLock);
    m_reopenedEvent.Wait();
  }
  return m_openResult;
}

result_t FileChannelEx::GetFileName(string16_t* name) {
  if (!name) return eInvalidArgument;
  sync::ScopedLock guard(m_mainLock.native());
  try {
    *name = m_fileName;
  } catch (...) {
    return eOutOfMemory;
  }
  return sOk;
}

result_t FileChannelEx::Flush() {
  sync::ScopedLock flush(m_flushLock.native());
  {
    sync::ScopedLock guard(m_mainLock.native());
    m_flushRequested = true;
    Wake();
  }
  m_flushedEvent.Wait();
  return sOk;
}

void FileChannelEx::WritePiece(std::uint32_t end) {
  const std::uint32_t start = m_readPosition;
  const std::uint32_t stop = end >= start ? end : kBufferSize;
  const result_t r = m_traceFile.Write(m_buffer + start, stop - start);
  {
    sync::ScopedLock guard(m_mainLock.native());
    // The bytes are consumed whether or not the write succeeded.
    m_readPosition = stop & kBufferMask;
    m_lastWriteResult = r;
  }
  m_progressEvent.Set();
}

void FileChannelEx::WriteUpTo(std::uint32_t end) {
  while (m_readPosition != end) WritePiece(end);
}

bool FileChannelEx::WriterCycle() {
  bool flush = false;
  std::uint32_t end = 0;
  {
    sync::ScopedLock guard(m_mainLock.native());
    m_wakePending = false;
    flush = m_flushRequested;
    m_flushRequested = false;
    if (m_reopenRequested) {
      if (m_traceFile.IsOpen()) {
        WriteUpTo(m_writePosition);
        m_traceFile.CloseWithFooter();
      }
      m_openResult = m_traceFile.OpenForAppending(m_fileName.c_str(), m_configuredKey, m_headerText);
      m_reopenRequested = false;
      m_reopenedEvent.Set();
    }
    end = m_writePosition;
  }
  WriteUpTo(end);
  if (flush) {
    if (m_traceFile.IsOpen()) m_traceFile.Flush();
    m_flushedEvent.Set();
  }
  sync::ScopedLock guard(m_mainLock.native());
  return m_stopRequested;
}

unsigned int FileChannelEx::WriterLoop() {
  for (;;) {
    m_dataEvent.Wait();
    try {
      if (WriterCycle()) break;
    } catch (const std::exception&) {
      // A failed cycle leaves the buffer as it was; the next wake-up tries again.
    }
  }
  // Nothing can write any more: the rest of the buffer and the footer go out.
  try {
    WriteUpTo(m_writePosition);
  } catch (const std::exception&) {
  }
  m_traceFile.CloseWithFooter();
  return 0;
}

}  // namespace oxa::tracer
