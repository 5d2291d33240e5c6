#include "demultiplexor_channel.h"

#include <new>
#include <stdexcept>

#include "oxa/system/sync/lock_traits.h"

namespace oxa::tracer {

DemultiplexorChannel::DemultiplexorChannel(IServiceLocator* locator) : ObjectRootEx(locator) {}

DemultiplexorChannel::~DemultiplexorChannel() {
  for (IChannel* channel : m_channels) channel->Release();
}

result_t DemultiplexorChannel::FinishConstruction() {
  return m_lock.Init();
}

result_t DemultiplexorChannel::Write(const TraceRecord* record) {
  sync::ScopedReadLock guard(m_lock.native());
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
  sync::ScopedWriteLock guard(m_lock.native());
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
    sync::ScopedWriteLock guard(m_lock.native());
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
