#include "ostrin_ps_factory_registry.h"

#include "ostrin_proxies.h"

namespace ostrin {

namespace {

struct CreatorRow {
  oxa::iid_t iid;
  oxa::PSFactoryCreator creator;
};

constexpr CreatorRow kCreators[] = {
    {oxa::iid_of<network_services::mailer::IMailer>, &oxa::remoting::CreatePSFactoryFor<kMailerPSTable>},
    {oxa::iid_of<ps::IProxySettingsProvider>, &oxa::remoting::CreatePSFactoryFor<kProxySettingsProviderPSTable>},
};

}  // namespace

OstrinPSFactoryRegistry::OstrinPSFactoryRegistry(oxa::IServiceLocator* locator) : PSFactoryRegistryBase(locator) {}

oxa::result_t OstrinPSFactoryRegistry::FinishConstruction() {
  oxa::result_t r = InitLock();
  if (r < 0) return r;
  for (const CreatorRow& row : kCreators) {
    r = RegisterCreator(row.iid, row.creator);
    if (r < 0) return r;
  }
  return oxa::sOk;
}

}  // namespace ostrin
