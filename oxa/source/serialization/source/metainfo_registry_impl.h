// The process-wide descriptor registry: its own table first, then every registered
// registry in order of registration.
#pragma once

#include "oxa/iglobal_struct_meta_info_registry.h"
#include "oxa/serialization/metainfo_registry_base.h"

namespace oxa::services {

class MetaInfoRegistryImpl : public MetaInfoRegistryBase, public IGlobalStructMetaInfoRegistry {
 public:
  using interfaces = interface_list<IStructMetaInfoRegistry, IMetaInfoProvider, IGlobalStructMetaInfoRegistry>;
  using creation_policy = LocatorObjectFactory;

  explicit MetaInfoRegistryImpl(IServiceLocator* locator);
  ~MetaInfoRegistryImpl() override;

  // Own ids first, then the ids of each registered registry inserted at the front.
  result_t GetMetaInfoIds(types::vector_t<std::uint32_t>& ids) override;
  result_t GetMetaInfo(std::uint32_t serId, const SerObjDescriptor** descriptor) override;
  // Warns when a registered registry knows the id, then stores it in the own table.
  result_t RegisterMetaInfo(const SerObjDescriptor* descriptor) override;
  using MetaInfoRegistryBase::RegisterMetaInfo;

  result_t Register(IStructMetaInfoRegistry* registry) override;
  result_t Unregister(IStructMetaInfoRegistry* registry) override;


 private:
  // The registered registry that knows serId, with one reference, or null (caller holds
  // the read lock).
  objptr_t<IStructMetaInfoRegistry> FindOwner(std::uint32_t serId) const;
  void WarnDuplicate(const char* operation, IStructMetaInfoRegistry* owner, std::uint32_t serId) noexcept;

  types::vector_t<IStructMetaInfoRegistry*> m_registries;  // one reference each
};

}  // namespace oxa::services
