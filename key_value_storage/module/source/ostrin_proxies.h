// Proxies and stubs of the two remotable interfaces that the services module hosts, built
// on the framework's proxy and stub machinery; the module's proxy/stub registry makes
// their factories from these creator tables.
#pragma once

#include <cstdint>

#include "network_services/mailer/imailer.h"
#include "ostrin/ostrin_descriptors.h"
#include "oxa/remoting/marshalling.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/ps_factory.h"
#include "oxa/remoting/stub_base.h"
#include "ps/iproxy_settings_provider.h"

namespace ps::IProxySettingsProvider_PSDeclarations {

using namespace oxa::remoting;
using ProxyList = oxa::types::vector_t<ProxySettings>;

class IProxySettingsProvider_Proxy : public ProxyFor<IProxySettingsProvider> {
 public:
  oxa::result_t GetProxySettings(const Endpoint& endpoint, std::uint32_t flags, ProxyList& proxies) override {
    return CallMethod<0, InStruct<Endpoint>, InScalar<std::uint32_t>, InOutScalar<ProxyList>>(endpoint, flags,
                                                                                              proxies);
  }
  oxa::result_t GetProxyAuthentication(ProxySettings& proxy) override {
    return CallMethod<1, InOutStruct<ProxySettings>>(proxy);
  }
};

class IProxySettingsProvider_Stub : public StubBase<IProxySettingsProvider> {
 public:
  using methods = MethodList<Method<&IProxySettingsProvider::GetProxySettings, InStruct<Endpoint>,
                                    InScalar<std::uint32_t>, InOutScalar<ProxyList>>,
                             Method<&IProxySettingsProvider::GetProxyAuthentication, InOutStruct<ProxySettings>>>;
};

}  // namespace ps::IProxySettingsProvider_PSDeclarations

namespace network_services::mailer::IMailer_PSDeclarations {

using namespace oxa::remoting;
using RecipientList = oxa::types::vector_t<Recipient>;
using AttachmentList = oxa::types::vector_t<Attachment>;

class IMailer_Proxy : public ProxyFor<IMailer> {
 public:
  oxa::result_t SendMail(const RecipientList& recipients, const oxa::string16_t& subject, const oxa::string16_t& body,
                         const AttachmentList& attachments) override {
    return CallMethod<0, InScalar<RecipientList>, InScalar<oxa::string16_t>, InScalar<oxa::string16_t>,
                      InScalar<AttachmentList>>(recipients, subject, body, attachments);
  }
};

class IMailer_Stub : public StubBase<IMailer> {
 public:
  using methods = MethodList<Method<&IMailer::SendMail, InScalar<RecipientList>, InScalar<oxa::string16_t>,
                                    InScalar<oxa::string16_t>, InScalar<AttachmentList>>>;
};

}  // namespace network_services::mailer::IMailer_PSDeclarations

namespace ostrin {

inline constexpr oxa::remoting::PSCreatorTable kProxySettingsProviderPSTable =
    oxa::remoting::MakePSCreatorTable<ps::IProxySettingsProvider_PSDeclarations::IProxySettingsProvider_Proxy,
                                      ps::IProxySettingsProvider_PSDeclarations::IProxySettingsProvider_Stub>();
inline constexpr oxa::remoting::PSCreatorTable kMailerPSTable =
    oxa::remoting::MakePSCreatorTable<network_services::mailer::IMailer_PSDeclarations::IMailer_Proxy,
                                      network_services::mailer::IMailer_PSDeclarations::IMailer_Stub>();

}  // namespace ostrin
