// The URL-parts builder of the accounts (page addresses come from browsers) on any bytes:
// parts of a rejected URL are all empty, the guid is never touched, the folder and every
// domain level lie inside the page, each domain level ends with the next shorter one, and
// for short texts the page equals a literal replay of its rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dao/url_parts.h"

namespace {

// The page rules replayed literally (each dot-segment pass replaces its leftmost occurrence
// and searches again); quadratic, so only for short texts.
std::string LiteralPage(const std::string& url) {
  std::size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  if (url.size() >= start + 4) {
    std::string www = url.substr(start, 4);
    for (char& c : www) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (www == "www.") start += 4;
  }
  std::size_t end = url.size();
  if (!url.empty() && url.back() == '/') --end;
  std::string text = end > start ? url.substr(start, end - start) : std::string();
  std::size_t from = text.find("://");
  from = from == std::string::npos ? 0 : from + 3;
  const std::size_t p = text.find('/', from);
  if (p == std::string::npos) return text;
  for (std::size_t r; (r = text.find("/./", p)) != std::string::npos;) text.replace(r, 3, "/");
  for (std::size_t r; (r = text.find("/../", p)) != std::string::npos;) {
    const std::size_t s = r > p ? text.rfind('/', r - 1) : r;
    text.replace(s, r + 4 - s, "/");
  }
  return text;
}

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
  if (size <= 512 && parts.page != LiteralPage(url)) __builtin_trap();
  return 0;
}
