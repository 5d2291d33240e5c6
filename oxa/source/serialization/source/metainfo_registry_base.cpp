#include "oxa/serialization/metainfo_registry_base.h"

#include <ios>

#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/rtl/trace_stream.h"
#include "oxa/system/sync/lock_traits.h"

namespace oxa {

MetaInfoRegistryBase::MetaInfoRegistryBase(IServiceLocator* locator)
    : ObjectRootEx(locator), m_table(GetAllocator()) {}

MetaInfoRegistryBase::~MetaInfoRegistryBase() {
  if (m_lockReady && pthread_rwlock_destroy(&m_lock) == 0) m_lockReady = false;
}

result_t MetaInfoRegistryBase::FinishConstruction() {
  const int error = pthread_rwlock_init(&m_lock, nullptr);
  if (error != 0) return posix::ResultFromErrno(error);
  m_lockReady = true;
  return sOk;
}

std::uint32_t MetaInfoRegistryBase::LowerBound(std::uint32_t serId) const noexcept {
  std::uint32_t first = 0;
  std::uint32_t count = m_table.size();
  while (count > 0) {
    const std::uint32_t half = count / 2;
    if (m_table[first + half].serId < serId) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

result_t MetaInfoRegistryBase::GetMetaInfoIds(types::vector_t<std::uint32_t>& ids) {
  try {
    sync::ScopedReadLock guard(m_lock);
    if (m_table.empty()) return sOk;
    ids.resize(m_table.size());
    for (std::uint32_t i = 0; i < m_table.size(); ++i) ids[i] = m_table[i].serId;
    return sOk;
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

result_t MetaInfoRegistryBase::GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor) {
  try {
    sync::ScopedReadLock guard(m_lock);
    const std::uint32_t i = LowerBound(serId);
    if (i == m_table.size() || m_table[i].serId != serId) return eNotFound;
    *descriptor = m_table[i].descriptor;
    return sOk;
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

result_t MetaInfoRegistryBase::RegisterMetaInfo(const SerObjDescriptor* descriptor) {
  if (!descriptor) return eInvalidArgument;
  try {
    const char* existing = nullptr;
    {
      sync::ScopedWriteLock guard(m_lock);
      const std::uint32_t i = LowerBound(descriptor->serId);
      if (i == m_table.size() || m_table[i].serId != descriptor->serId) {
        m_table.insert(m_table.begin() + i, Entry{descriptor->serId, descriptor});
        return sOk;
      }
      existing = m_table[i].descriptor ? m_table[i].descriptor->name : nullptr;
    }
    ITracer* tracer = GetTracer();
    char* buffer = nullptr;
    if (tracer && tracer->CreateMessage(ITracer::kError, &buffer, 512) == 0) {
      detail::TraceStream s(tracer, buffer, 512);
      s << "Failed to register metainfo: duplicate serialization id " << "0x" << detail::setw(8)
        << detail::setfill('0') << std::hex << descriptor->serId << std::dec << " (" << existing << " and "
        << descriptor->name << ")";
      s.Commit();
    }
    return eFound;
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

result_t MetaInfoRegistryBase::UnregisterMetaInfo(std::uint32_t serId) {
  try {
    sync::ScopedWriteLock guard(m_lock);
    const std::uint32_t i = LowerBound(serId);
    if (i == m_table.size() || m_table[i].serId != serId) return eNotFound;
    m_table.erase(m_table.begin() + i);
    return sOk;
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

result_t MetaInfoRegistryBase::RegisterMetaInfo(std::uint32_t serId, const SerObjDescriptor* descriptor) {
  try {
    if (!descriptor || serId != descriptor->serId) return eInvalidArgument;
    return RegisterMetaInfo(descriptor);
  } catch (...) {
    return detail::HandleException(detail::VoidExceptionProcessor());
  }
}

result_t MetaInfoRegistryBase::RegisterAll(types::range_t<SerObjDescriptorCell* const*> cells) {
  for (SerObjDescriptorCell* cell : cells) {
    const result_t r = RegisterMetaInfo(*cell);
    if (r < 0) return r;
  }
  return sOk;
}

}  // namespace oxa
