#include "multibyte_text.h"

#include <climits>
#include <cstring>
#include <cwchar>

namespace oxa {
namespace detail {

bool AppendMultibyteAsUtf16(string16_t& target, const char* text) {
  if (!text) return true;
  const char* p = text;
  const char* end = text + std::strlen(text);
  while (p < end) {
    std::mbstate_t state{};
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, p, static_cast<std::size_t>(end - p), &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) return false;
    const auto cp = static_cast<std::uint32_t>(wc);
    if (cp > 0x10FFFFu) return false;
    if (cp > 0xFFFFu) {
      target.push_back(static_cast<char16_t>(0xD800u + ((cp - 0x10000u) >> 10)));
      target.push_back(static_cast<char16_t>(0xDC00u + (cp & 0x3FFu)));
    } else {
      target.push_back(static_cast<char16_t>(cp));
    }
    p += n;
  }
  return true;
}

bool Utf16ToMultibyte(const char16_t* text, std::size_t length, std::string& out) {
  char buffer[MB_LEN_MAX];
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t cp = text[i];
    if (cp >= 0xD800u && cp <= 0xDBFFu && i + 1 < length && text[i + 1] >= 0xDC00u && text[i + 1] <= 0xDFFFu) {
      cp = 0x10000u + ((cp - 0xD800u) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00u);
      ++i;
    }
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(cp), &state);
    if (n == static_cast<std::size_t>(-1)) return false;
    out.append(buffer, n);
  }
  return true;
}

}  // namespace detail
}  // namespace oxa
