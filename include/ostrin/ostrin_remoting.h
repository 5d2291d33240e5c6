// Remote calls of the two remotable interfaces that the services module hosts,
// ps::IProxySettingsProvider and network_services::mailer::IMailer: their method numbers,
// the argument pack of each call, the field tables that describe what each side of a call
// sends and receives, and the call objects through which a stub invokes the served
// object. The proxies and stubs (key_value_storage/module/source/ostrin_proxies.h) build
// the same tables from their parameter tags; the module's proxy/stub registry (class id
// below) offers their factories.
//
// Argument tables: one entry per argument position, in the pack's order, each entry naming
// no field (empty name). A position that carries nothing in a direction has the type code
// "no value". Entries refer to the arguments through the pack's pointers.
#pragma once

#include <cstdint>

#include "network_services/mailer/imailer.h"
#include "oxa/remoting/argument_records.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/ser_obj_descriptor.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"
#include "ps/iproxy_settings_provider.h"

namespace ostrin {

// Class id of OstrinPSFactoryRegistry.
inline constexpr oxa::clsid_t kClsidOstrinPSFactoryRegistry = 0x3d9491ccu;

namespace remoting {

// Method numbers.
inline constexpr std::uint16_t kGetProxySettings = 0;
inline constexpr std::uint16_t kGetProxyAuthentication = 1;
inline constexpr std::uint16_t kSendMail = 0;

// Flags of argument entries (the framework's argument record flags): a value reached
// through the pack's pointer, a described structure by pointer on the proxy side and on
// the stub side, a vector of described structures by pointer.
inline constexpr std::uint32_t kArgByPointer = oxa::remoting::argflag::kByReference;
inline constexpr std::uint32_t kArgStructProxy = oxa::remoting::argflag::kTypedPointer;
inline constexpr std::uint32_t kArgStructStub = oxa::remoting::argflag::kStructureHolder;
inline constexpr std::uint32_t kArgStructVector = oxa::remoting::argflag::kStructureVector;

struct GetProxySettingsArgs {
  oxa::result_t* result;
  const ps::Endpoint* endpoint;
  std::uint32_t* flags;
  oxa::types::vector_t<ps::ProxySettings>* proxies;
};

struct GetProxyAuthenticationArgs {
  oxa::result_t* result;
  ps::ProxySettings* proxy;
};

struct SendMailArgs {
  oxa::result_t* result;
  const oxa::types::vector_t<network_services::mailer::Recipient>* recipients;
  const oxa::string16_t* subject;
  const oxa::string16_t* body;
  const oxa::types::vector_t<network_services::mailer::Attachment>* attachments;
};

enum class Side { kProxy, kStub };

// What one side of a call sends and what it receives: the proxy sends the request and
// receives the reply, the stub the other way round. Each table ends with the end entry.
struct ArgumentTables {
  const oxa::SerFieldDescriptor* sent;
  const oxa::SerFieldDescriptor* received;
};

ArgumentTables GetProxySettingsTables(Side side) noexcept;
ArgumentTables GetProxyAuthenticationTables(Side side) noexcept;
ArgumentTables SendMailTables(Side side) noexcept;

// A stub's call of GetProxySettings: a default endpoint, a value 0 and an empty list that
// the request fills through Args(), then Invoke on the served object; the result and the
// list go into the reply.
class GetProxySettingsCall {
 public:
  GetProxySettingsCall() noexcept : m_args{&result, &endpoint, &flags, &proxies} {}
  GetProxySettingsCall(const GetProxySettingsCall&) = delete;
  GetProxySettingsCall& operator=(const GetProxySettingsCall&) = delete;

  GetProxySettingsArgs& Args() noexcept { return m_args; }
  // Stores the served object's answer in result; returns 0 (the call was made).
  oxa::result_t Invoke(ps::IProxySettingsProvider* served);

  oxa::result_t result = 0;
  ps::Endpoint endpoint;
  std::uint32_t flags = 0;
  oxa::types::vector_t<ps::ProxySettings> proxies;

 private:
  GetProxySettingsArgs m_args;
};

class GetProxyAuthenticationCall {
 public:
  GetProxyAuthenticationCall() noexcept : m_args{&result, &proxy} {}
  GetProxyAuthenticationCall(const GetProxyAuthenticationCall&) = delete;
  GetProxyAuthenticationCall& operator=(const GetProxyAuthenticationCall&) = delete;

  GetProxyAuthenticationArgs& Args() noexcept { return m_args; }
  oxa::result_t Invoke(ps::IProxySettingsProvider* served);

  oxa::result_t result = 0;
  ps::ProxySettings proxy;

 private:
  GetProxyAuthenticationArgs m_args;
};

class SendMailCall {
 public:
  SendMailCall() noexcept : m_args{&result, &recipients, &subject, &body, &attachments} {}
  SendMailCall(const SendMailCall&) = delete;
  SendMailCall& operator=(const SendMailCall&) = delete;

  SendMailArgs& Args() noexcept { return m_args; }
  oxa::result_t Invoke(network_services::mailer::IMailer* served);

  oxa::result_t result = 0;
  oxa::types::vector_t<network_services::mailer::Recipient> recipients;
  oxa::string16_t subject;
  oxa::string16_t body;
  oxa::types::vector_t<network_services::mailer::Attachment> attachments;

 private:
  SendMailArgs m_args;
};

}  // namespace remoting
}  // namespace ostrin
