#include "ostrin_ps_factory_registry.h"

#include "network_services/mailer/imailer.h"
#include "ps/iproxy_settings_provider.h"

namespace ostrin {

namespace {

// The proxy/stub factory of an interface pairs its proxy creator with its stub creator
// (argument tables and call objects in ostrin/ostrin_remoting.h). The proxy and stub
// classes are built on the remoting layer's proxy and stub bases; until that layer is
// part of the system an entry's factory cannot be made, and asking for it answers
// 0x80000043.
oxa::result_t CreateMailerPSFactory(oxa::IServiceLocator*, oxa::IPSFactory** out) {
  if (out) *out = nullptr;
  return oxa::eNotImplemented;
}

oxa::result_t CreateProxySettingsProviderPSFactory(oxa::IServiceLocator*, oxa::IPSFactory** out) {
  if (out) *out = nullptr;
  return oxa::eNotImplemented;
}

struct CreatorRow {
  oxa::iid_t iid;
  oxa::PSFactoryCreator creator;
};

constexpr CreatorRow kCreators[] = {
    {oxa::iid_of<network_services::mailer::IMailer>, CreateMailerPSFactory},
    {oxa::iid_of<ps::IProxySettingsProvider>, CreateProxySettingsProviderPSFactory},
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
