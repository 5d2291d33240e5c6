#include "oxa_service_ps_factory_registry.h"

#include <array>

namespace {

struct CreatorRow {
  oxa::iid_t iid;
  oxa::PSFactoryCreator creator;
};

// The creators of the factories of this module's remotable interfaces, in registration
// order. The proxies and stubs themselves are built by the remoting layer; until they
// exist the table is empty.
constexpr std::array<CreatorRow, 0> kCreators{};

}  // namespace

OxaServicePSFactoryRegistry::OxaServicePSFactoryRegistry(oxa::IServiceLocator* locator)
    : PSFactoryRegistryBase(locator) {}

oxa::result_t OxaServicePSFactoryRegistry::FinishConstruction() {
  oxa::result_t r = InitLock();
  if (r < 0) return r;
  for (const CreatorRow& row : kCreators) {
    r = RegisterCreator(row.iid, row.creator);
    if (r < 0) return r;
  }
  return oxa::sOk;
}
