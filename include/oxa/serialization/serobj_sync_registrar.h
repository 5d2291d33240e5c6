// The root service locator's descriptor map: an IMetaInfoProvider without reference
// counting (embedded as AutoObject<SerobjSyncRegistrar>), answering ids 0 and 0xfe7da4e6.
// Its owner initialises the lock with Init before use and destroys it with Destroy.
// Lock failures and allocation failures reach the caller as exceptions.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <map>

#include "oxa/imeta_info_provider.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa {

class SerobjSyncRegistrar : public IMetaInfoProvider, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IMetaInfoProvider>;

  SerobjSyncRegistrar() = default;
  ~SerobjSyncRegistrar();
  SerobjSyncRegistrar(const SerobjSyncRegistrar&) = delete;
  SerobjSyncRegistrar& operator=(const SerobjSyncRegistrar&) = delete;

  // Initialises the lock: 0 or the mapped errno.
  result_t Init() noexcept;
  // Destroys the lock when it was initialised.
  void Destroy() noexcept;

  // 0 and the descriptor, or 0x8000004c.
  result_t GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor) override;
  // Stores the descriptor under serId, replacing any previous one; 0.
  result_t RegisterMetaInfo(std::uint32_t serId, const SerObjDescriptor* descriptor) override;
  result_t RegisterMetaInfo(const SerObjDescriptor* descriptor) override;

 private:
  std::map<std::uint32_t, const SerObjDescriptor*> m_map;
  pthread_rwlock_t m_lock{};
  bool m_lockReady = false;
};

}  // namespace oxa
