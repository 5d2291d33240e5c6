#include "trace_line.h"

#include "oxa/rtl/text_conversion.h"

namespace ostrin {

std::string TraceText(const char16_t* begin, const char16_t* end) noexcept {
  std::string out;
  if (oxa::Failed(oxa::detail::ConvertToContainer<oxa::text::Utf16CharConverter, oxa::text::Utf8CharConverter>::Do(
          oxa::types::range_t<const char16_t*>(begin, end), out, 0)))
    out.clear();
  return out;
}

}  // namespace ostrin
