// The base of every descriptor registry object: a table of descriptors sorted by
// unsigned serialization id under one read-write lock, offered as IStructMetaInfoRegistry
// (primary) and IMetaInfoProvider.
//
// Descriptor providers derive from it and register their fixed list of descriptors in
// their second construction step; see DescriptorProvider below.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "oxa/imeta_info_provider.h"
#include "oxa/istruct_meta_info_registry.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/vector.h"

namespace oxa {

class MetaInfoRegistryBase : public IStructMetaInfoRegistry,
                             public IMetaInfoProvider,
                             public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<IStructMetaInfoRegistry, IMetaInfoProvider>;
  using creation_policy = LocatorObjectFactory;

  explicit MetaInfoRegistryBase(IServiceLocator* locator);
  virtual ~MetaInfoRegistryBase();
  MetaInfoRegistryBase(const MetaInfoRegistryBase&) = delete;
  MetaInfoRegistryBase& operator=(const MetaInfoRegistryBase&) = delete;

  // Initialises the read-write lock.
  result_t FinishConstruction();

  result_t GetMetaInfoIds(types::vector_t<std::uint32_t>& ids) override;
  // Shared by both interfaces.
  result_t GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor) override;
  result_t RegisterMetaInfo(const SerObjDescriptor* descriptor) override;
  result_t UnregisterMetaInfo(std::uint32_t serId) override;
  // 0x80000046 when serId is not the descriptor's; else the one-argument form.
  result_t RegisterMetaInfo(std::uint32_t serId, const SerObjDescriptor* descriptor) override;

 protected:
  struct Entry {
    std::uint32_t serId;
    const SerObjDescriptor* descriptor;
  };

  // Registers the descriptors in order; the first failure ends it.
  result_t RegisterAll(types::range_t<SerObjDescriptorCell* const*> cells);
  // Index of the first entry whose id is not below serId (caller holds the lock).
  std::uint32_t LowerBound(std::uint32_t serId) const noexcept;

  types::vector_t<Entry> m_table;
  pthread_rwlock_t m_lock{};
  bool m_lockReady = false;
};

// A descriptor provider: a registry that registers a fixed list of descriptors when it
template <class Self>
class DescriptorProvider : public MetaInfoRegistryBase {
 public:
  using MetaInfoRegistryBase::MetaInfoRegistryBase;
  result_t FinishConstruction() {
    const result_t r = MetaInfoRegistryBase::FinishConstruction();
    if (r < 0) return r;
    return RegisterAll(Self::Descriptors());
  }
};

}  // namespace oxa
