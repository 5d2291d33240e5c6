// URL syntax parser on any bytes (URLs come from web pages and browser extensions): every
// part lies inside the text, no two parts overlap, no part holds a delimiter that ends it,
// the query and fragment flags agree with their parts, and the same code units as UTF-16 give the same result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "oxa/network/url_parser.h"

namespace {

constexpr int kPartCount = 8;

struct Result {
  std::ptrdiff_t begin[kPartCount];
  std::ptrdiff_t end[kPartCount];
  bool flags[4];
  bool failed;
};

template <class String>
Result Parse(const String& text) {
  using Parts = oxa::network::UrlParts<String>;
  Parts parts(text.begin());
  Result result{};
  try {
    oxa::network::detail::ParseScheme(typename Parts::Range(text.begin(), text.end()), parts);
  } catch (const oxa::network::UrlSyntaxError&) {
    result.failed = true;
  }
  const typename Parts::Range* ranges[kPartCount] = {&parts.scheme, &parts.user_name, &parts.password,
                                                      &parts.host,   &parts.port,      &parts.path,
                                                      &parts.query,  &parts.fragment};
  for (int i = 0; i < kPartCount; ++i) {
    result.begin[i] = ranges[i]->begin() - text.begin();
    result.end[i] = ranges[i]->end() - text.begin();
  }
  result.flags[0] = parts.empty_user_name;
  result.flags[1] = parts.empty_password;
  result.flags[2] = parts.empty_query;
  result.flags[3] = parts.empty_fragment;
  return result;
}

bool Holds(const std::string& text, const Result& r, int part, const char* forbidden) {
  for (std::ptrdiff_t i = r.begin[part]; i < r.end[part]; ++i)
    for (const char* f = forbidden; *f; ++f)
      if (text[static_cast<std::size_t>(i)] == *f) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Result r = Parse(text);
  const auto length = static_cast<std::ptrdiff_t>(size);

  for (int i = 0; i < kPartCount; ++i) {
    if (r.begin[i] < 0 || r.begin[i] > r.end[i] || r.end[i] > length) __builtin_trap();
    for (int j = i + 1; j < kPartCount; ++j) {
      const bool bothSet = r.begin[i] != r.end[i] && r.begin[j] != r.end[j];
      if (bothSet && r.begin[i] < r.end[j] && r.begin[j] < r.end[i]) __builtin_trap();
    }
  }
  enum { kScheme, kUserName, kPassword, kHost, kPort, kPath, kQuery, kFragment };
  if (Holds(text, r, kScheme, ":?/@#") || Holds(text, r, kUserName, ":@/?#") || Holds(text, r, kPassword, "@/?#") || Holds(text, r, kHost, "@/?#") ||
      Holds(text, r, kPort, "@/?#") || Holds(text, r, kPath, "?#") || Holds(text, r, kQuery, "#"))
    __builtin_trap();
  // The query and fragment flags belong to empty parts. (The user-information flags may
  // stay set from an earlier '@' of the same authority: the parser never clears them.)
  if ((r.flags[2] && r.begin[kQuery] != r.end[kQuery]) || (r.flags[3] && r.begin[kFragment] != r.end[kFragment]))
    __builtin_trap();

  std::u16string wide;
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  const Result w = Parse(wide);
  for (int i = 0; i < kPartCount; ++i)
    if (w.begin[i] != r.begin[i] || w.end[i] != r.end[i]) __builtin_trap();
  for (int f = 0; f < 4; ++f)
    if (w.flags[f] != r.flags[f]) __builtin_trap();
  if (w.failed != r.failed) __builtin_trap();
  return 0;
}
