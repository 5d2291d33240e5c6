#include "canonical_url.h"

#include <cstdint>
#include <cstring>

#include "idna.h"
#include "ipv4_host.h"
#include "small_buffer.h"
#include "url_parser.h"
#include "url_tables.h"
#include "urlnorm.h"
#include "oxa/util/ip_address_codec.h"

namespace network_services::url_normalizer {

namespace {

using Bytes = SmallBuffer<char>;

struct ByteRange {
  const char* begin = nullptr;
  const char* end = nullptr;
  // A path segment that was "." (now empty).
  bool wasDot = false;
  bool present() const noexcept { return begin != nullptr; }
  std::size_t size() const noexcept { return static_cast<std::size_t>(end - begin); }
};

// Keeps the last range of each component it needs.
struct ParseRecord {
  ByteRange scheme, host, port, path, query;

  void OnUrlPart(UrlPart part, const char* begin, std::size_t length) noexcept {
    if (length == 0) return;
    const ByteRange range{begin, begin + length};
    switch (part) {
      case UrlPart::Scheme: scheme = range; break;
      case UrlPart::Host: host = range; break;
      case UrlPart::Port: port = range; break;
      case UrlPart::Path: path = range; break;
      case UrlPart::Query: query = range; break;
      default: break;
    }
  }
};

unsigned char Byte(char c) noexcept { return static_cast<unsigned char>(c); }

char FoldByte(char c) noexcept { return Byte(c) < 0x80 ? static_cast<char>(AsciiLowerTable[Byte(c)]) : c; }

void Append(Bytes& out, const char* text) { out.append(text, std::strlen(text)); }

// "%" and two hexadecimal digits become the byte they give; nothing is exempt.
void PercentDecodeBytes(const char* p, std::size_t n, Bytes& out) {
  for (std::size_t i = 0; i < n;) {
    if (p[i] == '%' && i + 2 < n && IsHexDigit(Byte(p[i + 1])) && IsHexDigit(Byte(p[i + 2]))) {
      out.push_back(static_cast<char>(HexValueTable[Byte(p[i + 1])] * 16 + HexValueTable[Byte(p[i + 2])]));
      i += 3;
    } else {
      out.push_back(p[i++]);
    }
  }
}

bool IsUnreservedOrDelimiter(unsigned char b) noexcept {
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return true;
  return std::strchr("-._~:/?#[]@!$&'()*+,;=", b) != nullptr && b != 0;
}

// Folds, turns "+" into a space and escapes every byte that is not plain text or in special.
void EscapeBytes(const Bytes& in, const char* special, Bytes& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : in) {
    unsigned char b = Byte(FoldByte(c));
    if (b == '+') b = ' ';
    // A zero byte is escaped too, so that the canonical text never holds one.
    if (b < 0x80 && b != 0 && std::strchr(special, b) == nullptr && IsUnreservedOrDelimiter(b)) {
      out.push_back(static_cast<char>(b));
    } else {
      const char escaped[3] = {'%', kHex[b >> 4], kHex[b & 0xF]};
      out.append(escaped, 3);
    }
  }
}

bool Equals(const Bytes& bytes, const char* word) noexcept {
  const std::size_t n = std::strlen(word);
  return bytes.size() == n && std::memcmp(bytes.data(), word, n) == 0;
}

bool IsDot(const char* p, std::size_t n) noexcept {
  return (n == 1 && p[0] == '.') || (n == 3 && p[0] == '%' && p[1] == '2' && (p[2] | 0x20) == 'e');
}

// "..", ".%2e", "%2e." or "%2e%2e" ("e" in either case).
bool IsDoubleDot(const char* p, std::size_t n) noexcept {
  for (std::size_t first = 1; first <= 3 && first < n; first += 2)
    if (IsDot(p, first) && IsDot(p + first, n - first)) return true;
  return false;
}

// The host bytes folded, converted to ASCII and with its dots cleaned up; 0 or a failure.
oxa::result_t CleanHost(const ByteRange& range, Bytes& host) {
  Bytes decoded;
  PercentDecodeBytes(range.begin, range.size(), decoded);
  bool nonAscii = false;
  for (char& c : decoded) {
    c = FoldByte(c);
    nonAscii = nonAscii || Byte(c) >= 0x80;
  }
  const char* p = decoded.data();
  std::size_t n = decoded.size();
  Bytes ascii;
  if (nonAscii) {
    oxa::types::vector_t<char32_t> codePoints;
    const oxa::result_t r = DecodeUtf8(p, n, codePoints);
    if (r < 0) return r == oxa::eOutOfMemory ? r : oxa::eInvalidArgument;
    SmallBuffer<char32_t> converted;
    std::size_t capacity = EstimateAsciiHostSize(codePoints.data(), codePoints.size());
    converted.resize(capacity);
    if (!HostToAsciiForm(codePoints.data(), codePoints.size(), &capacity, converted.data()) || capacity == 0)
      return oxa::eFail;
    for (std::size_t i = 0; i + 1 < capacity; ++i) ascii.push_back(static_cast<char>(converted.data()[i]));
    p = ascii.data();
    n = ascii.size();
  }
  while (n >= 2 && *p == '.') {
    ++p;
    --n;
  }
  if (n >= 5 && std::memcmp(p, "www.", 4) == 0) {
    p += 4;
    n -= 4;
  }
  while (n >= 2 && p[n - 1] == '.') --n;
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != '.' || host.empty() || host.data()[host.size() - 1] != '.') host.push_back(p[i]);
  return oxa::sOk;
}

void WriteHost(const Bytes& host, Bytes& out) {
  const char* begin = host.data();
  const char* end = begin + host.size();
  // A decoded zero byte would end the address text early ("[::1]%00.example" is no
  // loopback address) and would cut the canonical text for C-string readers: such a host
  // is written as it is, with the zero escaped.
  if (std::memchr(begin, 0, host.size()) != nullptr) {
    for (char c : host) {
      if (c == 0)
        Append(out, "%00");
      else
        out.push_back(c);
    }
    return;
  }
  oxa::ipv6_t address;
  std::uint32_t scope = 0;
  std::uint16_t port = 0;
  if (!host.empty() && oxa::ip::ParseIpv6(begin, end, &address, &scope, &port) == oxa::sOk) {
    char text[oxa::ip::kMaxTextLength];
    const std::uint32_t length = oxa::ip::FormatIpv6(address, 0, 0, text);
    out.push_back('[');
    out.append(text, length);
    out.push_back(']');
    return;
  }
  std::uint8_t bytes[4];
  if (!host.empty() && ReadIpv4Host(begin, host.size(), bytes)) {
    char text[kIpv4TextSize];
    out.append(text, FormatIpv4Bytes(bytes, text));
    return;
  }
  out.append(begin, host.size());
}

void WritePath(const ByteRange& path, bool hasQuery, Bytes& out) {
  SmallBuffer<ByteRange> segments;
  if (path.present() && path.size() > 0) {
    const char* start = path.begin + 1;
    for (const char* p = start;; ++p) {
      if (p == path.end || *p == '/' || *p == '\\') {
        ByteRange segment{start, p};
        if (IsDot(start, segment.size())) {
          segment.end = segment.begin;
          segment.wasDot = true;
        }
        if (IsDoubleDot(start, segment.size())) {
          // ".." goes back over the "." segments before it to the segment they stand in:
          // "/a/./../b" is "/b".
          while (!segments.empty() && segments.data()[segments.size() - 1].wasDot)
            segments.resize(segments.size() - 1);
          if (!segments.empty()) segments.resize(segments.size() - 1);
        } else {
          segments.push_back(segment);
        }
        if (p == path.end) break;
        start = p + 1;
      }
    }
  }
  if (segments.empty()) segments.push_back(ByteRange{path.begin, path.begin});
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const ByteRange& segment = segments.data()[i];
    if (segment.size() == 0) {
      if (i + 1 == segments.size() && hasQuery) out.push_back('/');
      continue;
    }
    Bytes decoded;
    PercentDecodeBytes(segment.begin, segment.size(), decoded);
    out.push_back('/');
    EscapeBytes(decoded, "?#*/", out);
  }
}

void WriteQuery(const ByteRange& query, Bytes& out) {
  out.push_back(query.begin[0]);
  const char* start = query.begin + 1;
  bool first = true;
  for (const char* p = start;; ++p) {
    if (p != query.end && *p != '&') continue;
    if (!first) out.push_back('&');
    first = false;
    const char* equals = start;
    while (equals != p && *equals != '=') ++equals;
    Bytes name;
    PercentDecodeBytes(start, static_cast<std::size_t>(equals - start), name);
    EscapeBytes(name, "?#*&=", out);
    if (equals != p) {
      Bytes value;
      PercentDecodeBytes(equals + 1, static_cast<std::size_t>(p - equals - 1), value);
      if (!value.empty()) {
        out.push_back('=');
        EscapeBytes(value, "?#*&=", out);
      }
    }
    if (p == query.end) break;
    start = p + 1;
  }
}

}  // namespace

oxa::result_t CanonicalizeUrl(const char* text, std::size_t length, oxa::string8_t& out) {
  if (text == nullptr) return oxa::eUnexpected;
  if (length == static_cast<std::size_t>(-1)) length = std::strlen(text);
  ParseRecord record;
  const UrlParser<ParseRecord> parser{record, true, true};
  if (length == 0 || !ParseUrl(parser, text, length, false)) return oxa::eUnexpected;

  Bytes output;
  bool special = false;
  if (!record.scheme.present()) {
    Append(output, "http://");
  } else {
    Bytes scheme;
    for (const char* p = record.scheme.begin; p != record.scheme.end; ++p) scheme.push_back(FoldByte(*p));
    special = Equals(scheme, "mailto") || Equals(scheme, "news");
    output.append(scheme.data(), scheme.size());
    Append(output, special ? ":" : "://");
  }

  if (special) {
    for (const ByteRange* range : {&record.host, &record.port, &record.path, &record.query})
      if (range->present()) output.append(range->begin, range->size());
  } else {
    if (record.host.present()) {
      Bytes host;
      const oxa::result_t r = CleanHost(record.host, host);
      if (r < 0) return r;
      WriteHost(host, output);
    }
    if (record.port.present()) {
      output.push_back(':');
      output.append(record.port.begin, record.port.size());
    }
    WritePath(record.path, record.query.present(), output);
    if (record.query.present()) WriteQuery(record.query, output);
  }
  if (output.size() > oxa::string8_t::max_size()) throw std::length_error("vector::append");
  out.assign(output.data(), static_cast<oxa::string8_t::size_type>(output.size()));
  return oxa::sOk;
}

}  // namespace network_services::url_normalizer
