#include "demultiplexor_channel.h"

#include <new>
#include <stdexcept>

#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa::tracer {

DemultiplexorChannel::DemultiplexorChannel(IServiceLocator* locator) : ObjectRootEx(locator) {}

DemultiplexorChannel::~DemultiplexorChannel() {
  if (m_lockReady) pthread_rwlock_destroy(&m_lock);
  for (IChannel* channel : m_channels) channel->Release();
}

result_t DemultiplexorChannel::FinishConstruction() {
  const int error = pthread_rwlock_init(&m_lock, nullptr);
  if (error != 0) return posix::ResultFromErrno(error);
  m_lockReady = true;
  return sOk;
}

result_t DemultiplexorChannel::Write(const TraceRecord* record) {
  sync::ScopedReadLock guard(m_lock);
  for (IChannel* channel : m_channels) {
    try {
      channel->Write(record);
    } catch (...) {
      // A channel that throws loses its own line only.
    }
  }
  return sOk;
}

result_t DemultiplexorChannel::AddChannel(IChannel* channel) {
  if (!channel) return eInvalidArgument;
  sync::ScopedWriteLock guard(m_lock);
  try {
    m_channels.push_back(channel);
  } catch (const std::bad_alloc&) {
    return eOutOfMemory;
  } catch (const std::length_error&) {
    return eOutOfMemory;
  }
  channel->AddRef();
  return sOk;
}

result_t DemultiplexorChannel::RemoveChannel(IChannel* channel) {
  if (!channel) return eInvalidArgument;
  IChannel* removed = nullptr;
  {
    sync::ScopedWriteLock guard(m_lock);
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
      if (*it == channel) {
        removed = *it;
        m_channels.erase(it);
        break;
      }
    }
  }
  if (!removed) return eNotFound;
  // Released outside the lock: a channel that traces while it goes must not find the
  // lock held for writing.
  removed->Release();
  return sOk;
}

}  // namespace oxa::tracer
