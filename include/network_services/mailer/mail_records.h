// What a mail that the mailer sends carries besides its texts: recipients and attachments.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"

namespace network_services::mailer {

struct Recipient {
  static constexpr std::uint32_t kSerId = 0x01234567u;

  std::uint8_t type = 0;
  oxa::string16_t address;
  oxa::string16_t displayName;
};

struct Attachment {
  static constexpr std::uint32_t kSerId = 0x11234567u;

  oxa::string16_t filePath;
  oxa::string16_t displayName;
};

}  // namespace network_services::mailer
