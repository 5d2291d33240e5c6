#include "oxa/serialization/serobj_sync_registrar.h"

#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa {

SerobjSyncRegistrar::~SerobjSyncRegistrar() { Destroy(); }

result_t SerobjSyncRegistrar::Init() noexcept {
  if (m_lockReady) return sOk;
  const int error = pthread_rwlock_init(&m_lock, nullptr);
  if (error != 0) return posix::ResultFromErrno(error);
  m_lockReady = true;
  return sOk;
}

void SerobjSyncRegistrar::Destroy() noexcept {
  if (m_lockReady && pthread_rwlock_destroy(&m_lock) == 0) m_lockReady = false;
}

result_t SerobjSyncRegistrar::GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor) {
  sync::ScopedReadLock guard(m_lock);
  auto it = m_map.find(serId);
  if (it == m_map.end()) return eNotFound;
  *descriptor = it->second;
  return sOk;
}

result_t SerobjSyncRegistrar::RegisterMetaInfo(std::uint32_t serId, const SerObjDescriptor* descriptor) {
  sync::ScopedWriteLock guard(m_lock);
  m_map[serId] = descriptor;
  return sOk;
}

result_t SerobjSyncRegistrar::RegisterMetaInfo(const SerObjDescriptor* descriptor) {
  if (!descriptor) return eInvalidArgument;
  return RegisterMetaInfo(descriptor->serId, descriptor);
}

}  // namespace oxa
