// Sends a mail. Remotable: its proxy and stub come from the services module's proxy/stub
// registry (ostrin/ostrin_remoting.h).
#pragma once

#include "network_services/mailer/mail_records.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"

namespace network_services::mailer {

class IMailer : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x5488d38au);

  // Method 0.
  virtual oxa::result_t SendMail(const oxa::types::vector_t<Recipient>& recipients, const oxa::string16_t& subject,
                                 const oxa::string16_t& body, const oxa::types::vector_t<Attachment>& attachments) = 0;

 protected:
  ~IMailer() = default;
};

}  // namespace network_services::mailer
