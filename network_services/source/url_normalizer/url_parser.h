// The URL parser of the normalizer: one left-to-right scan of a state machine that splits
// a URL into its components and reports each component and separator, in text order, to a
// handler. It never backtracks, allocates, copies or changes the text, and never reads
// outside [text, text + length). The same machine serves 8-bit and 32-bit characters.
//
// A handler has `void OnUrlPart(UrlPart part, const Char* text, std::size_t length)`;
// components carry a range of the input (possibly empty), separators their own literal
// text. A handler that carries an option word may also have
// `void OnSpecialScheme(SpecialScheme scheme)`, called before the scheme of "news:" or
// "mailto:" (and of their prefixes) is reported, so that it can adjust its options.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace network_services::url_normalizer {

enum class UrlPart : std::uint32_t {
  Scheme = 1,
  UserName = 2,
  Password = 3,
  Host = 4,
  Port = 5,
  Path = 6,
  Query = 7,
  Fragment = 8,
  SchemeSeparator = 9,
  UserInfoSeparator = 10,
  PortSeparator = 11,
};

enum class SpecialScheme { News, Mailto };

template <class Handler>
struct UrlParser {
  Handler& handler;
  // Every "\" is read as "/" (the text itself is not changed).
  bool backslashAsSlash = false;
  // Further "/" right after the "://" of a scheme are skipped instead of starting the path.
  bool skipExtraSlashes = false;
};

namespace parser_detail {

template <class Char>
struct Separators {
  static constexpr Char kColon[1] = {Char(':')};
  static constexpr Char kAt[1] = {Char('@')};
  static constexpr Char kSchemeSlashes[3] = {Char(':'), Char('/'), Char('/')};
};

template <class Char>
constexpr std::uint32_t Code(Char c) noexcept {
  if constexpr (sizeof(Char) == 1)
    return static_cast<unsigned char>(c);
  else
    return static_cast<std::uint32_t>(c);
}

constexpr bool IsAsciiLetter(std::uint32_t c) noexcept { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr bool IsAsciiDigit(std::uint32_t c) noexcept { return c >= '0' && c <= '9'; }

// Letters and digits, "-._~", "!$&'()*+,;=", "%" and everything from 0x80 on.
constexpr bool IsAllowed(std::uint32_t c) noexcept {
  if (c >= 0x80 || IsAsciiLetter(c) || IsAsciiDigit(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case ';': case '=': case '%':
      return true;
    default:
      return false;
  }
}

// Whether [begin, end) equals the first (end - begin) characters of word (case-sensitive).
template <class Char>
bool IsPrefixOf(const Char* begin, const Char* end, const char* word, std::size_t wordLength) noexcept {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  if (n > wordLength) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Code(begin[i]) != static_cast<unsigned char>(word[i])) return false;
  return true;
}

// "http", "https", "ftp" or "ftps" in any ASCII case.
template <class Char>
bool IsKnownScheme(const Char* begin, const Char* end) noexcept {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  if (n == 0 || n > 5) return false;
  char folded[5];
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t c = Code(begin[i]);
    if (c >= 0x80) return false;
    folded[i] = static_cast<char>(IsAsciiLetter(c) ? (c | 0x20) : c);
  }
  const auto is = [&](const char* word, std::size_t length) {
    if (n != length) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (folded[i] != word[i]) return false;
    return true;
  };
  return is("http", 4) || is("https", 5) || is("ftp", 3) || is("ftps", 4);
}

template <class Char>
bool AllDigits(const Char* begin, const Char* end) noexcept {
  for (const Char* p = begin; p != end; ++p)
    if (!IsAsciiDigit(Code(*p))) return false;
  return true;
}

template <class H>
concept HasSpecialSchemeHook = requires(H& h) { h.OnSpecialScheme(SpecialScheme::News); };

}  // namespace parser_detail

// Splits [text, text + length) and reports its parts; false when the text is no URL (the
// handler may already have received parts then). lenientScheme lets a scheme before "://"
// begin with any allowed character.
template <class Char, class Handler>
bool ParseUrl(const UrlParser<Handler>& context, const Char* text, std::size_t length, bool lenientScheme) {
  using namespace parser_detail;
  using Sep = Separators<Char>;
  if (length == 0 || text == nullptr) return false;
  Handler& h = context.handler;

  std::size_t mark = 0;
  std::size_t tokenStart = 0;
  std::size_t firstColon = 0;
  int state = 1;

  const auto emit = [&](UrlPart part, std::size_t begin, std::size_t stop) {
    h.OnUrlPart(part, text + begin, stop - begin);
  };
  // Components between two positions that both are excluded.
  const auto emitBetween = [&](UrlPart part, std::size_t before, std::size_t stop) {
    h.OnUrlPart(part, text + before + 1, stop - before - 1);
  };
  const auto sep = [&](UrlPart part, const Char* literal, std::size_t n) { h.OnUrlPart(part, literal, n); };
  const auto colonSep = [&](UrlPart part) { sep(part, Sep::kColon, 1); };
  const auto atSep = [&] { sep(UrlPart::UserInfoSeparator, Sep::kAt, 1); };
  const auto special = [&](SpecialScheme scheme) {
    if constexpr (HasSpecialSchemeHook<Handler>) h.OnSpecialScheme(scheme);
  };
  // Host and port, or scheme and host, of "token:rest" (state 5); colon is at mark.
  const auto portOrHost = [&](std::size_t stop, bool atEnd) {
    const std::size_t colon = mark;
    bool hostAndPort = !IsKnownScheme(text + tokenStart, text + colon) && AllDigits(text + colon + 1, text + stop);
    if (!hostAndPort && atEnd) {
      const bool letterToken = colon > tokenStart && IsAsciiLetter(Code(text[tokenStart]));
      if (!letterToken) hostAndPort = true;
    }
    if (hostAndPort) {
      emit(UrlPart::Host, tokenStart, colon);
      colonSep(UrlPart::PortSeparator);
      emitBetween(UrlPart::Port, colon, stop);
    } else {
      emit(UrlPart::Scheme, tokenStart, colon);
      colonSep(UrlPart::SchemeSeparator);
      emitBetween(UrlPart::Host, colon, stop);
    }
  };
  // Scheme, host and port of "scheme:host:port" (state 6); the second colon is at mark.
  const auto schemeHostPort = [&](std::size_t stop, bool portIfEmpty) {
    emit(UrlPart::Scheme, tokenStart, firstColon);
    colonSep(UrlPart::SchemeSeparator);
    emitBetween(UrlPart::Host, firstColon, mark);
    colonSep(UrlPart::PortSeparator);
    if (portIfEmpty || stop > mark + 1) emitBetween(UrlPart::Port, mark, stop);
  };
  // A user name [begin, i) that an "@" at i ends; the host follows.
  const auto userThenHost = [&](std::size_t begin, std::size_t i) {
    emit(UrlPart::UserName, begin, i);
    atSep();
    mark = i;
    state = 14;
  };
  // The state that a delimiter opens: path, query or fragment.
  const auto opened = [](std::uint32_t c) { return c == '/' ? 16 : c == '?' ? 19 : 20; };
  // Reports the component [begin, stop) and starts the one that the delimiter c at i opens.
  const auto close = [&](UrlPart part, std::size_t begin, std::size_t stop, std::size_t i, std::uint32_t c) {
    emit(part, begin, stop);
    mark = i;
    state = opened(c);
  };

  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t c = Code(text[i]);
    if (c == '\\' && context.backslashAsSlash) c = '/';
    switch (state) {
      case 1:
        if (c == '#') state = 20;
        else if (c == '/') state = 16;
        else if (c == '?' || c == '@' || c == ':') return false;
        else if (c == '[') { mark = i; state = 11; }
        else if (IsAllowed(c)) state = 2;
        else return false;
        break;
      case 2:
        if (c == '#' || c == '/' || c == '?') {
          if (c == '?' && i == mark) return false;
          close(UrlPart::Host, mark, i, i, c);
        } else if (c == ':') {
          tokenStart = mark;
          mark = i;
          state = 3;
        } else if (c == '@') {
          userThenHost(mark, i);
        } else if (!IsAllowed(c)) {
          return false;
        }
        break;
      case 3:
        if (c == '#' || c == '?') {
          close(UrlPart::Host, tokenStart, mark, i, c);
        } else if (c == '/') {
          state = 4;
        } else if (IsPrefixOf(text + tokenStart, text + mark, "news", 4)) {
          special(SpecialScheme::News);
          emit(UrlPart::Scheme, tokenStart, mark);
          colonSep(UrlPart::SchemeSeparator);
          mark = i;
          state = 16;
        } else if (IsPrefixOf(text + tokenStart, text + mark, "mailto", 6)) {
          special(SpecialScheme::Mailto);
          emit(UrlPart::Scheme, tokenStart, mark);
          colonSep(UrlPart::SchemeSeparator);
          mark = i;
          state = 19;
        } else if (IsAllowed(c)) {
          state = 5;
        } else {
          return false;
        }
        break;
      case 4:
        if (c == '/') {
          if (!lenientScheme && (mark == tokenStart || !IsAsciiLetter(Code(text[tokenStart])))) return false;
          emit(UrlPart::Scheme, tokenStart, mark);
          sep(UrlPart::SchemeSeparator, Sep::kSchemeSlashes, 3);
          state = 7;
        } else if (c == '?' || c == '#') {
          close(UrlPart::Host, tokenStart, mark, i, c);
        } else {
          emit(UrlPart::Host, tokenStart, mark);
          mark = i - 1;
          state = 16;
        }
        break;
      case 5:
        if (c == ':') {
          firstColon = mark;
          mark = i;
          state = 6;
        } else if (c == '@') {
          emit(UrlPart::UserName, tokenStart, mark);
          colonSep(UrlPart::UserInfoSeparator);
          emitBetween(UrlPart::Password, mark, i);
          atSep();
          mark = i;
          state = 14;
        } else if (c == '/' || c == '?' || c == '#') {
          portOrHost(i, false);
          mark = i;
          state = opened(c);
        } else if (!IsAllowed(c)) {
          return false;
        }
        break;
      case 6:
        if (c == '#' || c == '/' || c == '?') {
          if (c == '?' && i == mark + 1) return false;
          schemeHostPort(i, c != '/');
          mark = i;
          state = opened(c);
        } else if (c == ':') {
          return false;
        } else if (c == '@') {
          emit(UrlPart::Scheme, tokenStart, firstColon);
          colonSep(UrlPart::SchemeSeparator);
          emitBetween(UrlPart::UserName, firstColon, mark);
          colonSep(UrlPart::UserInfoSeparator);
          emitBetween(UrlPart::Password, mark, i);
          atSep();
          mark = i;
          state = 14;
        }
        break;
      case 7:
        if (c == '#' || c == ':' || c == '?' || c == '@') return false;
        if (c == '/') {
          if (!context.skipExtraSlashes) {
            mark = i;
            state = 16;
          }
        } else if (c == '[') {
          mark = i;
          state = 11;
        } else {
          mark = i;
          state = 8;
        }
        break;
      case 8:
        if (c == '#' || c == '/' || c == '?') {
          close(UrlPart::Host, mark, i, i, c);
        } else if (c == '@') {
          userThenHost(mark, i);
        } else if (c == ':') {
          tokenStart = mark;
          mark = i;
          state = 9;
        }
        break;
      case 9:
        if (c == '#' || c == '/' || c == '?') {
          emit(UrlPart::Host, tokenStart, mark);
          colonSep(UrlPart::PortSeparator);
          mark = i;
          state = opened(c);
        } else if (c == ':') {
          return false;
        } else if (c == '@') {
          emit(UrlPart::UserName, tokenStart, mark);
          colonSep(UrlPart::UserInfoSeparator);
          atSep();
          state = 14;
        } else {
          state = 10;
        }
        break;
      case 10:
        if (c == '#' || c == '/' || c == '?') {
          emit(UrlPart::Host, tokenStart, mark);
          colonSep(UrlPart::PortSeparator);
          emitBetween(UrlPart::Port, mark, i);
          mark = i;
          state = opened(c);
        } else if (c == ':') {
          return false;
        } else if (c == '@') {
          emit(UrlPart::UserName, tokenStart, mark);
          colonSep(UrlPart::UserInfoSeparator);
          emitBetween(UrlPart::Password, mark, i);
          atSep();
          state = 14;
        }
        break;
      case 11:
        if (c == ']') return false;
        state = 12;
        break;
      case 12:
        if (c == '#' || c == '/' || c == '?' || c == '@') return false;
        if (c == ']') state = 13;
        break;
      case 13:
        if (c == '#' || c == '/' || c == '?') {
          close(UrlPart::Host, mark, i, i, c);
        } else if (c == ':') {
          tokenStart = mark;
          mark = i;
          state = 9;
        } else {
          return false;
        }
        break;
      case 14:
        if (c == '#' || c == '/' || c == ':' || c == '?') return false;
        if (c == '[') {
          mark = i;
          state = 11;
        } else if (IsAllowed(c)) {
          mark = i;
          state = 15;
        } else {
          return false;
        }
        break;
      case 15:
        if (c == '#' || c == '/' || c == '?') {
          close(UrlPart::Host, mark, i, i, c);
        } else if (c == '@') {
          return false;
        } else if (c == ':') {
          emit(UrlPart::Host, mark, i);
          colonSep(UrlPart::PortSeparator);
          state = 17;
        } else if (!IsAllowed(c)) {
          return false;
        }
        break;
      case 16:
        if (c == '#' || c == '?') {
          close(UrlPart::Path, mark, i, i, c);
        }
        break;
      case 17:
        if (c == ':' || c == '@') return false;
        mark = i;
        state = (c == '#' || c == '/' || c == '?') ? opened(c) : 18;
        break;
      case 18:
        if (c == ':' || c == '@') return false;
        if (c == '#' || c == '/' || c == '?') {
          close(UrlPart::Port, mark, i, i, c);
        }
        break;
      case 19:
        if (c == '#') {
          emit(UrlPart::Query, mark, i);
          mark = i;
          state = 20;
        }
        break;
      default:  // 20: the fragment takes the rest
        break;
    }
  }

  switch (state) {
    case 2: case 8: case 13: case 15:
      emit(UrlPart::Host, mark, length);
      return true;
    case 3: case 9:
      emit(UrlPart::Host, tokenStart, mark);
      return true;
    case 5:
      portOrHost(length, true);
      return true;
    case 6:
      if (mark + 1 == length) return false;
      schemeHostPort(length, true);
      return true;
    case 7:
      return true;
    case 10:
      emit(UrlPart::Host, tokenStart, mark);
      colonSep(UrlPart::PortSeparator);
      emitBetween(UrlPart::Port, mark, length);
      return true;
    case 16:
      emit(UrlPart::Path, mark, length);
      return true;
    case 18:
      emit(UrlPart::Port, mark, length);
      return true;
    case 19:
      emit(UrlPart::Query, mark, length);
      return true;
    case 20:
      emit(UrlPart::Fragment, mark, length);
      return true;
    default:  // 1, 4, 11, 12, 14, 17
      return false;
  }
}

}  // namespace network_services::url_normalizer
