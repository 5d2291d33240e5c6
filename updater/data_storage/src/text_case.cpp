#include "text_case.h"

#include <climits>
#include <cwchar>
#include <cwctype>

namespace iso9660 {
namespace {

template <class Map>
void MapCase(std::string& text, Map map) {
  std::string out;
  out.reserve(text.size());
  std::mbstate_t in_state{};
  std::mbstate_t out_state{};
  std::size_t pos = 0;
  while (pos < text.size()) {
    wchar_t wc = 0;
    const std::size_t used = std::mbrtowc(&wc, text.data() + pos, text.size() - pos, &in_state);
    // Undecodable, incomplete or an embedded zero: keep the rest unchanged.
    if (used == 0 || used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) break;
    char encoded[MB_LEN_MAX];
    const std::size_t written = std::wcrtomb(encoded, static_cast<wchar_t>(map(static_cast<wint_t>(wc))), &out_state);
    if (written == static_cast<std::size_t>(-1)) break;
    out.append(encoded, written);
    pos += used;
  }
  out.append(text, pos, std::string::npos);
  text.swap(out);
}

}  // namespace

void ToLowerInPlace(std::string& text) { MapCase(text, [](wint_t c) { return std::towlower(c); }); }

void ToUpperInPlace(std::string& text) { MapCase(text, [](wint_t c) { return std::towupper(c); }); }

}  // namespace iso9660
