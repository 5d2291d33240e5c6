#include "double_text.h"

#include <charconv>
#include <locale>
#include <sstream>

namespace oxa::services {

std::string FormatDouble(double value) {
  // to_chars does not look at the locale and gives what "%.16e" gives in the "C" locale.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
  if (ec != std::errc()) return std::string();
  return std::string(buffer, end);
}

bool ParseDouble(std::string_view text, double* out) {
  std::istringstream s{std::string(text)};
  s.imbue(std::locale::classic());
  double v = 0;
  s >> v;
  if (s.fail() || s.bad()) return false;
  *out = v;
  return true;
}

}  // namespace oxa::services
