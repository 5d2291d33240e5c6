// What an XML storage factory reports about a document it could not parse or read.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"

namespace oxa {

struct XmlParseError {
  // The parser's description, or the read failure's text.
  string16_t description;
  // 1-based line and column of the failure in the text.
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  // The kind of parse failure (a fixed mapping of the parser's error ids).
  std::uint32_t kind = 0;
};

}  // namespace oxa
