// URL syntax parser: cuts a URL text into scheme, user name, password, host, port, path,
// query and fragment without copying anything; every part is a range of the caller's text.
//
// The parser is lenient: a text without a scheme is read as host, port and path, and a colon
// followed by digits is a port, not a scheme. Characters are compared as code units (bytes of
// UTF-8 text, or UTF-16 units); nothing is decoded or lowercased. The only case-insensitive
// comparison is the "mailto:" prefix. Six structural faults throw UrlSyntaxError.
//
// The parser never clears anything: it only assigns ranges and sets flags. The caller prepares
// the record with all eight ranges empty at the start of its text and all flags false
// (UrlParts(begin) does exactly that); a part absent from the text keeps that empty range.
// The ranges refer into the caller's text, which must outlive the record and stay unchanged.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>

#include "oxa/rtl/range.h"

namespace oxa::network {

// The messages of UrlSyntaxError, one per structural fault.
namespace url_syntax_messages {
inline constexpr char kNoAuthorityOrPath[] = "No authority information or path present after URL scheme";
inline constexpr char kPasswordWithoutUserName[] = "URL string can not contain password without a user name";
inline constexpr char kUserInfoWithoutHost[] =
    "URL string con not contain user information without a host name or address";
inline constexpr char kUnclosedIpv6Host[] = "Host name is specified the IPv6 address, which is not closed by ']'";
inline constexpr char kColonWithoutPort[] =
    "If URL without scheme contains a colon after host it must contain a port after colon";
inline constexpr char kPortWithoutHost[] = "URL string can not contain port without a host name or address";
}  // namespace url_syntax_messages

// A URL text that is structurally malformed; what() is one of url_syntax_messages.
class UrlSyntaxError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The parts of one URL text, as ranges (begin, end exclusive) of that text.
template <class String>
struct UrlParts {
  using Iterator = typename String::const_iterator;
  using Range = oxa::types::range_t<Iterator>;

  UrlParts() = default;
  // Every range empty at start, every flag false: the state the parser expects.
  explicit UrlParts(Iterator start)
      : scheme(start, start),
        user_name(start, start),
        password(start, start),
        host(start, start),
        port(start, start),
        path(start, start),
        query(start, start),
        fragment(start, start) {}

  Range scheme;     // without the colon
  Range user_name;  // user information up to its first ':'
  Range password;   // user information after that ':'
  Range host;       // an IPv6 literal without its brackets
  Range port;       // after the host's ':'
  Range path;       // after the '/' that ends an authority
  Range query;      // after '?'
  Range fragment;   // after '#'
  bool empty_user_name = false;  // '@' seen with an empty user name
  bool empty_password = false;   // ':' in the user information with an empty password
  bool empty_query = false;      // '?' with an empty query
  bool empty_fragment = false;   // '#' with an empty fragment
};

namespace detail {

template <class Char>
constexpr bool IsUrlDelimiter(Char c) {
  return c == ':' || c == '?' || c == '/' || c == '@' || c == '#';
}

template <class Char>
constexpr bool IsAsciiLetter(Char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

template <class Char>
constexpr bool IsAsciiDigit(Char c) {
  return c >= '0' && c <= '9';
}

template <class It>
It FindUrlDelimiter(It begin, It end) {
  return std::find_if(begin, end, [](auto c) { return IsUrlDelimiter(c); });
}

// An ASCII letter, then ASCII letters, digits, '+', '-' or '.'.
template <class It>
bool IsValidScheme(It begin, It end) {
  if (begin == end || !IsAsciiLetter(*begin)) return false;
  return std::all_of(std::next(begin), end, [](auto c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
  });
}

// "mailto:" at the start, letters in either case, the colon exact.
template <class It>
bool StartsWithMailto(It begin, It end) {
  static constexpr char kMailto[] = "mailto:";
  if (end - begin < 7) return false;
  for (int i = 0; i < 7; ++i, ++begin) {
    auto c = *begin;
    if (c >= 'A' && c <= 'Z') c = static_cast<decltype(c)>(c - 'A' + 'a');
    if (c != kMailto[i]) return false;
  }
  return true;
}

// Splits a non-empty rest into path, query and fragment; a '?' after the '#' belongs to the
// fragment.
template <class String>
void SplitPathQueryFragment(typename UrlParts<String>::Iterator begin, typename UrlParts<String>::Iterator end,
                            UrlParts<String>& parts) {
  using Range = typename UrlParts<String>::Range;
  auto stop = std::find_if(begin, end, [](auto c) { return c == '?' || c == '#'; });
  parts.path = Range(begin, stop);
  if (stop == end) return;
  auto hash = stop;
  if (*stop == '?') {
    hash = std::find(std::next(stop), end, '#');
    parts.query = Range(std::next(stop), hash);
    if (parts.query.empty()) parts.empty_query = true;
  }
  if (hash != end) {
    parts.fragment = Range(std::next(hash), end);
    if (parts.fragment.empty()) parts.empty_fragment = true;
  }
}

// Host and port of an authority's host part. An empty text sets nothing.
template <class String>
void ParseHost(const typename UrlParts<String>::Range& text, UrlParts<String>& parts) {
  using Range = typename UrlParts<String>::Range;
  const auto begin = text.begin();
  const auto end = text.end();
  if (begin == end) return;

  auto tail = end;  // the character after the host
  if (*begin == '[') {
    const auto close = std::find(std::next(begin), end, ']');
    if (close == end) throw UrlSyntaxError(url_syntax_messages::kUnclosedIpv6Host);
    parts.host = Range(std::next(begin), close);
    tail = std::next(close);  // anything after ']' other than ':' is ignored
  } else {
    tail = std::find(begin, end, ':');  // further colons belong to the port
    parts.host = Range(begin, tail);
  }

  if (tail != end && *tail == ':') {
    if (std::next(tail) == end && parts.scheme.empty())
      throw UrlSyntaxError(url_syntax_messages::kColonWithoutPort);
    parts.port = Range(std::next(tail), end);
  }
  if (parts.host.empty() && !parts.port.empty()) throw UrlSyntaxError(url_syntax_messages::kPortWithoutHost);
}

// User information and host part at the start of the text; returns the rest (path, query,
// fragment). After several '@' the host part begins after the last one before the first '/',
// '?' or '#'.
template <class String>
typename UrlParts<String>::Range ParseAuthority(const typename UrlParts<String>::Range& text,
                                                UrlParts<String>& parts) {
  using Range = typename UrlParts<String>::Range;
  const auto end = text.end();
  auto start = text.begin();  // start of the current user information or host part
  Range rest(end, end);

  auto at = text.begin();
  for (; at != end; ++at) {
    const auto c = *at;
    if (c == '@') {
      const auto colon = std::find(start, at, ':');
      parts.user_name = Range(start, colon);
      if (parts.user_name.empty()) parts.empty_user_name = true;
      if (colon != at) {
        parts.password = Range(std::next(colon), at);
        if (parts.password.empty()) parts.empty_password = true;
      }
      if (parts.user_name.empty() && !parts.password.empty())
        throw UrlSyntaxError(url_syntax_messages::kPasswordWithoutUserName);
      start = std::next(at);
    } else if (c == '/' || c == '?' || c == '#') {
      break;
    }
  }

  ParseHost(Range(start, at), parts);
  if (at != end) rest = Range(*at == '/' ? std::next(at) : at, end);

  if (parts.host.empty() && !parts.user_name.empty()) throw UrlSyntaxError(url_syntax_messages::kUserInfoWithoutHost);
  return rest;
}

// The entry point: recognises the scheme form of the text, then parses the authority or
// splits the rest after the scheme into path, query and fragment.
template <class String>
void ParseScheme(const typename UrlParts<String>::Range& text, UrlParts<String>& parts) {
  using Range = typename UrlParts<String>::Range;
  const auto begin = text.begin();
  const auto end = text.end();

  // Scheme-and-path form: the scheme, then path, query and fragment without an authority.
  auto schemeAndPath = [&](typename UrlParts<String>::Iterator colon) {
    parts.scheme = Range(begin, colon);
    if (std::next(colon) != end) SplitPathQueryFragment(std::next(colon), end, parts);
  };

  if (StartsWithMailto(begin, end)) {
    schemeAndPath(std::next(begin, 6));
    return;
  }

  auto authority = begin;
  const auto delimiter = FindUrlDelimiter(begin, end);
  if (delimiter != end && *delimiter == ':') {
    const auto afterColon = std::next(delimiter);
    if (end - afterColon >= 2 && *afterColon == '/' && *std::next(afterColon) == '/') {
      // Scheme followed by "//": its characters are not checked, it may be empty.
      parts.scheme = Range(begin, delimiter);
      authority = std::next(afterColon, 2);
    } else {
      const auto next = FindUrlDelimiter(afterColon, end);
      const bool userInfo = next != end && *next == '@';
      // The digit test applies only when the colon's text ends at '/' or at the end: host:8080
      // is host and port, host:8080?x is scheme and path.
      const bool port = (next == end || *next == '/') &&
                        std::all_of(afterColon, next, [](auto c) { return IsAsciiDigit(c); });
      if (!userInfo && !port && IsValidScheme(begin, delimiter)) {
        schemeAndPath(delimiter);
        return;
      }
    }
  }

  if (authority == end) throw UrlSyntaxError(url_syntax_messages::kNoAuthorityOrPath);
  const Range rest = ParseAuthority(Range(authority, end), parts);
  if (!rest.empty()) SplitPathQueryFragment(rest.begin(), rest.end(), parts);
}

}  // namespace detail
}  // namespace oxa::network
