#include "tracer_impl.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <limits>

#include "oxa/rtl/datetime.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::tracer {

namespace {

// The block that holds a message: its header lies just in front of the caller's buffer.
char* BlockOf(char* buffer) noexcept { return buffer - TracerImpl::kHeaderSize; }

std::uint64_t CurrentThreadId() noexcept {
  // pthread_t is an unsigned integer handle as wide as 64 bits on this platform.
  static_assert(sizeof(pthread_t) == sizeof(std::uint64_t), "a 64-bit thread handle");
  return static_cast<std::uint64_t>(pthread_self());
}

// The time of the write in 100-ns units since 1601; 0 when the clock cannot be read (the
// line is still written).
std::uint64_t CurrentTimestamp() noexcept {
  try {
    return static_cast<std::uint64_t>(datetime::GetSystemTime() + datetime::kEpochDifference);
  } catch (...) {
    return 0;
  }
}

}  // namespace

TracerImpl::TracerImpl(IServiceLocator* locator) : ObjectRootEx(locator) {}

TracerImpl::~TracerImpl() {
  if (IChannel* channel = m_rootChannel.exchange(nullptr)) channel->Release();
}

result_t TracerImpl::FinishConstruction() {
  return m_lock.Init();
}

void TracerImpl::FreeMessage(char* buffer) noexcept {
  if (buffer) GetAllocator()->Free(BlockOf(buffer));
}

result_t TracerImpl::CreateMessage(TraceLevel level, char** buffer, std::uint32_t size) {
  if (!buffer) return eInvalidArgument;
  // A size whose block would not fit the allocator's 32-bit size cannot be had.
  const bool tooLarge = size > std::numeric_limits<std::uint32_t>::max() - kHeaderSize;

  if (*buffer) {
    // Resize: the header travels with the block, so the level stays the one the message
    // was created with, whatever the maximum level is now.
    char* block = BlockOf(*buffer);
    void* grown = tooLarge ? nullptr : GetAllocator()->Reallocate(block, size + kHeaderSize);
    if (!grown) {
      GetAllocator()->Free(block);
      *buffer = nullptr;
      return eOutOfMemory;
    }
    *buffer = static_cast<char*>(grown) + kHeaderSize;
    return sOk;
  }

  // New message: a filtered-out level costs one comparison and no allocation.
  if (level > m_maxLevel.load(std::memory_order_relaxed) ||
      m_rootChannel.load(std::memory_order_relaxed) == nullptr)
    return eNotMatched;
  if (tooLarge) return eOutOfMemory;
  void* block = GetAllocator()->Allocate(size + kHeaderSize);
  if (!block) return eOutOfMemory;
  const std::uint32_t header = level;
  std::memcpy(block, &header, sizeof(header));
  *buffer = static_cast<char*>(block) + kHeaderSize;
  return sOk;
}

result_t TracerImpl::WriteMessage(char* buffer, std::int32_t length) {
  if (!buffer) return eInvalidArgument;
  // The buffer is taken over in every case, the failure of the lock included.
  objptr_t<IChannel> channel;
  try {
    sync::ScopedReadLock guard(m_lock.native());
    channel = objptr_t<IChannel>(m_rootChannel.load(std::memory_order_relaxed));
  } catch (...) {
    FreeMessage(buffer);
    throw;
  }
  if (!channel) {
    FreeMessage(buffer);
    return sFalse;
  }
  if (length < -1) {
    FreeMessage(buffer);
    return eInvalidArgument;
  }
  const std::size_t n = length == -1 ? std::strlen(buffer) : static_cast<std::size_t>(length);

  std::uint32_t level = 0;
  std::memcpy(&level, BlockOf(buffer), sizeof(level));

  TraceRecord record;
  record.message = {buffer, buffer + n};
  record.text = record.message;
  record.threadId = CurrentThreadId();
  record.auxiliaryValue = 0;
  record.timestamp = CurrentTimestamp();
  record.level = level;
  record.processId = static_cast<std::int32_t>(getpid());

  // The channel runs outside the lock, holding only this call's reference. A channel that
  // throws must not take the writing component down with it: its exception becomes the
  // line's result.
  result_t r;
  try {
    r = channel->Write(&record);
  } catch (...) {
    r = ResultFromCurrentException();
  }
  FreeMessage(buffer);
  return r;
}

result_t TracerImpl::SetRootChannel(IChannel* channel) {
  if (channel) channel->AddRef();
  IChannel* old = nullptr;
  try {
    sync::ScopedWriteLock guard(m_lock.native());
    old = m_rootChannel.exchange(channel);
  } catch (...) {
    if (channel) channel->Release();
    throw;
  }
  // Released outside the lock: a channel that traces while it goes must not find the
  // tracer's lock held for writing.
  if (old) old->Release();
  return sOk;
}

result_t TracerImpl::GetRootChannel(IChannel** channel) {
  if (!channel) return eInvalidArgument;
  sync::ScopedReadLock guard(m_lock.native());
  IChannel* current = m_rootChannel.load(std::memory_order_relaxed);
  if (current) current->AddRef();
  *channel = current;
  return sOk;
}

result_t TracerImpl::SetMaxLevel(TraceLevel level) {
  sync::ScopedWriteLock guard(m_lock.native());
  m_maxLevel.store(level, std::memory_order_relaxed);
  return sOk;
}

result_t TracerImpl::GetMaxLevel(TraceLevel* level) {
  if (!level) return eInvalidArgument;
  sync::ScopedReadLock guard(m_lock.native());
  *level = m_maxLevel.load(std::memory_order_relaxed);
  return sOk;
}

}  // namespace oxa::tracer
