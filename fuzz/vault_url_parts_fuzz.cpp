// The URL-parts builder of the accounts (page addresses come from browsers) on any bytes:
// parts of a rejected URL are all empty, the guid is never touched, the folder and every
// domain level lie inside the page, each domain level ends with the next shorter one, and
// for short texts the page equals a literal replay of its rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dao/url_parts.h"
#include "url_parts_literal_page.h"

namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  vlt::dao::accounts::UrlParts parts;
  parts.guid = "guid";
  const bool parsed = vlt::dao::FillUrlParts(url, parts);
  if (parts.guid != "guid") __builtin_trap();

  const std::string* levels[] = {&parts.domain_level2, &parts.domain_level3, &parts.domain_level4,
                                 &parts.domain_level5, &parts.domain_level6, &parts.domain_level7};
  if (!parsed) {
    if (!parts.page.empty() || !parts.folder.empty()) __builtin_trap();
    for (const std::string* level : levels)
      if (!level->empty()) __builtin_trap();
    return 0;
  }

  if (parts.page.size() > url.size()) __builtin_trap();
  if (parts.page.find(parts.folder) == std::string::npos) __builtin_trap();
  for (int i = 0; i < 6; ++i) {
    if (parts.page.find(*levels[i]) == std::string::npos) __builtin_trap();
    if (i > 0 && !levels[i]->empty() && (levels[i - 1]->empty() || !EndsWith(*levels[i], *levels[i - 1])))
      __builtin_trap();
  }
  if (size <= 512 && parts.page != url_parts_test::LiteralPage(url)) __builtin_trap();
  return 0;
}
