#include "urlnorm.h"

#include <new>
#include <stdexcept>

#include "idna.h"
#include "ipv4_host.h"
#include "url_parser.h"
#include "url_tables.h"
#include "vector_cache.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/text_conversion.h"
#include "oxa/rtl/trace_stream.h"

namespace network_services::url_normalizer {

namespace {

using oxa::types::vector_t;
using CodePoints = vector_t<char32_t>;

// A run of characters of some text: the input, the storage or a scratch vector.
struct Piece {
  const char32_t* text;
  std::uint32_t length;
};
using Pieces = vector_t<Piece>;

struct Span {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool empty() const noexcept { return begin == end; }
};

void TraceFailure(oxa::ITracer* tracer, const char* text) noexcept {
  if (!tracer) return;
  char* buffer = nullptr;
  if (tracer->CreateMessage(oxa::ITracer::kError, &buffer, 512) != oxa::sOk) return;
  oxa::detail::TraceStream s(tracer, buffer, 512);
  s << "Normalize: " << text;
  s.Commit();
}

// The length of the UTF-8 sequence that a lead byte opens (1 to 4), or 0 for a byte that
// opens none (a continuation byte, or 0xF8 and above).
std::size_t Utf8SequenceLength(std::uint32_t lead) noexcept {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// --- character transform ----------------------------------------------------------------

enum class TextType { Plain, PlusAsSpace, SpaceAsPercent20 };

std::uint32_t HexPair(const char32_t* p) noexcept { return HexValueTable[p[0]] * 16u + HexValueTable[p[1]]; }

// Single bytes that stay encoded: they would change what the URL means.
bool StaysEncoded(std::uint32_t b, bool keepReserved) noexcept {
  if (b < 0x20 || b == 0x7F) return true;
  switch (b) {
    case '#': case '%': case '&': case '=': case '?':
      return true;
    case ' ': case '!': case '$': case '\'': case '(': case ')': case '*': case '+': case ',': case '/':
    case ':': case ';': case '@': case '[': case ']':
      return keepReserved;
    default:
      return false;
  }
}

struct PercentSequence {
  bool decoded;
  char32_t codePoint;
  std::size_t consumed;
};

// Reads the percent-encoded UTF-8 sequence at p ("%" and n - 1 more characters).
PercentSequence DecodePercentSequence(const char32_t* p, std::size_t n, bool keepReserved) noexcept {
  if (n < 3 || !IsHexDigit(p[1]) || !IsHexDigit(p[2])) return {false, 0, 1};
  const std::uint32_t lead = HexPair(p + 1);
  const std::size_t length = Utf8SequenceLength(lead);
  if (length == 0) return {false, 0, 3};
  if (n < 3 * length) return {false, 0, n};
  const std::size_t consumed = 3 * length;
  if (length == 4) return {false, 0, consumed};
  if (length == 1) {
    if (StaysEncoded(lead, keepReserved)) return {false, 0, consumed};
    return {true, lead, consumed};
  }
  std::uint32_t codePoint = lead & (length == 2 ? 0x1Fu : 0x0Fu);
  for (std::size_t k = 1; k < length; ++k) {
    const char32_t* at = p + 3 * k;
    if (at[0] != U'%' || !IsHexDigit(at[1]) || !IsHexDigit(at[2])) return {false, 0, consumed};
    const std::uint32_t next = HexPair(at + 1);
    if ((next & 0xC0) != 0x80) return {false, 0, consumed};
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // An overlong form would smuggle a character past the single-byte rules above
  // ("%C0%AF" is "/", "%C0%80" a zero).
  if ((length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800)) return {false, 0, consumed};
  return {true, codePoint, consumed};
}

struct TransformRules {
  TextType type = TextType::Plain;
  bool decode = false;
  bool keepReserved = false;
  bool fold = false;
};

void AppendPercent20(CodePoints& out) {
  out.push_back(U'%');
  out.push_back(U'2');
  out.push_back(U'0');
}

void Transform(const Pieces& pieces, const TransformRules& rules, CodePoints& out) {
  const auto put = [&](char32_t c) { out.push_back(rules.fold ? FoldCodePoint(c) : c); };
  for (const Piece& piece : pieces) {
    const char32_t* p = piece.text;
    const std::size_t n = piece.length;
    for (std::size_t i = 0; i < n;) {
      const char32_t c = p[i];
      if (c == U' ' || c == U'+') {
        if (rules.type == TextType::SpaceAsPercent20)
          AppendPercent20(out);
        else
          out.push_back(c == U'+' && rules.type == TextType::Plain ? U'+' : U' ');
        ++i;
      } else if (c == U'%' && rules.decode) {
        const PercentSequence sequence = DecodePercentSequence(p + i, n - i, rules.keepReserved);
        if (sequence.decoded) {
          put(sequence.codePoint);
        } else {
          for (std::size_t k = 0; k < sequence.consumed; ++k) put(p[i + k]);
        }
        i += sequence.consumed;
      } else {
        put(c);
        ++i;
      }
    }
  }
}

// --- path rules ---------------------------------------------------------------------------

void PushPiece(Pieces& pieces, const char32_t* text, std::size_t length) {
  if (length > 0) pieces.push_back(Piece{text, static_cast<std::uint32_t>(length)});
}

// "/a//b" gives "/a" and "/b": a run of slashes keeps its last one and splits the piece.
void CollapseSlashes(const Pieces& in, Pieces& out) {
  for (const Piece& piece : in) {
    const char32_t* p = piece.text;
    const std::size_t n = piece.length;
    std::size_t start = 0;
    for (std::size_t i = 0; i < n;) {
      if (p[i] != U'/') {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < n && p[j] == U'/') ++j;
      if (j - i >= 2) {
        PushPiece(out, p + start, i - start);
        start = j - 1;
      }
      i = j;
    }
    PushPiece(out, p + start, n - start);
  }
}

bool DotSegmentAt(const char32_t* p, std::size_t n, std::size_t i) noexcept {
  return i + 1 < n && p[i] == U'/' && p[i + 1] == U'.' && (i + 2 == n || p[i + 2] == U'/');
}

// "/a/./b" gives "/a" and "/b"; "/a/." gives "/a".
void RemoveDotSegments(const Pieces& in, Pieces& out) {
  for (const Piece& piece : in) {
    const char32_t* p = piece.text;
    const std::size_t n = piece.length;
    std::size_t start = 0;
    for (std::size_t i = 0; i < n;) {
      if (!DotSegmentAt(p, n, i)) {
        ++i;
        continue;
      }
      PushPiece(out, p + start, i - start);
      std::size_t j = i + 2;
      while (DotSegmentAt(p, n, j)) j += 2;
      start = i = j;
    }
    PushPiece(out, p + start, n - start);
  }
}

bool HasDoubleDot(const Pieces& pieces) noexcept {
  for (const Piece& piece : pieces)
    for (std::size_t i = 0; i + 1 < piece.length; ++i)
      if (piece.text[i] == U'.' && piece.text[i + 1] == U'.') return true;
  return false;
}

// Resolves "/.." segments into one text; above the root nothing is left to drop.
void ResolveParentSegments(Pieces& pieces, CodePoints& text) {
  for (const Piece& piece : pieces) {
    const char32_t* p = piece.text;
    const std::size_t n = piece.length;
    for (std::size_t i = 0; i < n;) {
      const bool parent = p[i] == U'/' && i + 2 < n && p[i + 1] == U'.' && p[i + 2] == U'.' &&
                          (i + 3 == n || p[i + 3] == U'/');
      if (!parent) {
        text.push_back(p[i++]);
        continue;
      }
      while (!text.empty() && text[text.size() - 1] == U'/') text.pop_back();
      while (!text.empty() && text[text.size() - 1] != U'/') text.pop_back();
      while (!text.empty() && text[text.size() - 1] == U'/') text.pop_back();
      i += 3;
    }
  }
  pieces.clear();
  PushPiece(pieces, text.data(), text.size());
}

void TrimTrailingSlashes(Pieces& pieces) {
  if (pieces.empty()) return;
  if (pieces.size() == 1 && pieces[0].length == 1) return;
  Piece& last = pieces[pieces.size() - 1];
  while (last.length > 0 && last.text[last.length - 1] == U'/') --last.length;
  if (last.length == 0) pieces.pop_back();
}

// --- the storage and its handler ----------------------------------------------------------

bool IsSchemeCharacter(char32_t c, bool first) noexcept {
  const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  if (first) return letter;
  return letter || (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'.';
}

// The options of which one keeps an event; the host always stays.
std::uint32_t KeepOptions(UrlPart part) noexcept {
  switch (part) {
    case UrlPart::Scheme:
    case UrlPart::SchemeSeparator:
      return KeepScheme;
    case UrlPart::UserName:
      return KeepUserName;
    case UrlPart::Password:
      return KeepPassword;
    case UrlPart::UserInfoSeparator:
      return KeepUserName | KeepPassword;
    case UrlPart::Port:
    case UrlPart::PortSeparator:
      return KeepPort;
    case UrlPart::Path:
      return KeepPath;
    case UrlPart::Query:
      return KeepQuery;
    case UrlPart::Fragment:
      return KeepFragment;
    case UrlPart::Host:
      break;
  }
  return ~0u;
}

class UrlStorage {
 public:
  explicit UrlStorage(std::uint32_t options) noexcept : m_options(options) {}

  CodePoints text;
  Span spans[9];

  bool Has(std::uint32_t option) const noexcept { return (m_options & option) != 0; }
  const Span& SpanOf(UrlPart part) const noexcept { return spans[static_cast<std::uint32_t>(part)]; }

  void OnSpecialScheme(SpecialScheme scheme) noexcept {
    if (scheme == SpecialScheme::News) {
      m_options |= KeepCase;
    } else {
      m_options &= ~(KeepQuery | KeepCase | SpaceAsPercent20 | KeepReservedEncoded);
      m_options |= KeepCase | KeepQuery;
    }
  }

  void OnUrlPart(UrlPart part, const char32_t* begin, std::size_t length) {
    if (length == 0) return;
    VectorCache<Piece>::Lease pieces(m_pieces);
    VectorCache<char32_t>::Lease scratch(m_codePoints);
    VectorCache<char32_t>::Lease converted(m_codePoints);
    TransformRules rules;
    rules.decode = Has(DecodePercent);
    rules.keepReserved = Has(KeepReservedEncoded);
    rules.fold = !Has(KeepCase);

    if ((m_options & KeepOptions(part)) == 0) return;
    switch (part) {
      case UrlPart::Scheme:
        for (std::size_t i = 0; i < length; ++i)
          if (!IsSchemeCharacter(begin[i], i == 0))
            throw oxa::ResultCodeException("url_normalizer/urlnorm", 260, oxa::eFail, u"URL scheme is invalid");
        PushPiece(*pieces, begin, length);
        break;
      case UrlPart::Host:
        HostPieces(begin, length, *scratch, *converted, *pieces);
        break;
      case UrlPart::Path:
        PushPiece(*pieces, begin, length);
        if (Has(NormalizePath)) NormalizePathPieces(*pieces, *scratch);
        rules.type = PathOrQueryType();
        break;
      case UrlPart::Query:
        PushPiece(*pieces, begin, length);
        rules.type = PathOrQueryType();
        break;
      default:
        PushPiece(*pieces, begin, length);
        break;
    }
    if (pieces->empty()) return;

    const auto start = text.size();
    Transform(*pieces, rules, text);
    const auto number = static_cast<std::uint32_t>(part);
    if (text.size() > start && number >= 1 && number <= 8) spans[number] = Span{start, text.size()};
  }

 private:
  TextType PathOrQueryType() const noexcept {
    if (Has(PlusAsSpace)) return TextType::PlusAsSpace;
    if (Has(SpaceAsPercent20)) return TextType::SpaceAsPercent20;
    return TextType::Plain;
  }

  void HostPieces(const char32_t* host, std::size_t length, CodePoints& decoded, CodePoints& converted,
                  Pieces& pieces) {
    bool hasPercent = false;
    for (std::size_t i = 0; i < length && !hasPercent; ++i) hasPercent = host[i] == U'%';
    if (Has(DecodePercent) && hasPercent) {
      VectorCache<Piece>::Lease whole(m_pieces);
      PushPiece(*whole, host, length);
      Transform(*whole, TransformRules{TextType::Plain, true, false, false}, decoded);
      if (!decoded.empty()) {
        host = decoded.data();
        length = decoded.size();
      }
    }
    if (Has(HostToAscii) && HasNonAscii(host, length)) {
      ConvertHost(host, length, EstimateAsciiHostSize(host, length), HostToAsciiForm, converted);
    } else if (Has(HostToUnicode) && HasAcePrefix(host, length)) {
      ConvertHost(host, length, length, HostToUnicodeForm, converted);
    }
    if (Has(NormalizePath)) {
      std::size_t dots = 0;
      while (dots < length && host[dots] == U'.') ++dots;
      if (dots == length) {
        length = 0;
      } else if (length >= 2) {
        while (host[length - 1] == U'.') --length;
      }
    }
    PushPiece(pieces, host, length);
  }

  // Replaces host by its converted form when the conversion succeeds.
  template <class Conversion>
  static void ConvertHost(const char32_t*& host, std::size_t& length, std::size_t capacity, Conversion convert,
                          CodePoints& converted) {
    if (capacity > CodePoints::max_size()) return;
    converted.resize(static_cast<std::uint32_t>(capacity));
    std::size_t written = capacity;
    if (!convert(host, length, &written, converted.data()) || written == 0) return;
    host = converted.data();
    length = written - 1;
  }

  void NormalizePathPieces(Pieces& pieces, CodePoints& resolved) {
    VectorCache<Piece>::Lease collapsed(m_pieces);
    CollapseSlashes(pieces, *collapsed);
    pieces.clear();
    RemoveDotSegments(*collapsed, pieces);
    if (HasDoubleDot(pieces)) ResolveParentSegments(pieces, resolved);
    if (!Has(KeepTrailingSlash)) TrimTrailingSlashes(pieces);
  }

  std::uint32_t m_options;
  VectorCache<char32_t> m_codePoints;
  VectorCache<Piece> m_pieces;
};

// --- output -------------------------------------------------------------------------------

constexpr char32_t kMaxCodePoint = 0x10FFFF;

struct TechnicalSink {
  oxa::string8_t& out;
  static constexpr std::uint32_t kMaxUnits = 12;
  void Put(char32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      return;
    }
    if (c > kMaxCodePoint) return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    char bytes[4];
    const std::uint32_t n = oxa::text::Utf8CharConverter::EncodeChar(c, bytes);
    for (std::uint32_t k = 0; k < n; ++k) {
      const auto b = static_cast<unsigned char>(bytes[k]);
      const char escaped[3] = {'%', kHex[b >> 4], kHex[b & 0xF]};
      out.append(escaped, 3);
    }
  }
  void DropLast() noexcept { out.pop_back(); }
};

struct PlainSink {
  oxa::string8_t& out;
  static constexpr std::uint32_t kMaxUnits = 4;
  void Put(char32_t c) {
    if (c > kMaxCodePoint) return;
    char bytes[4];
    out.append(bytes, oxa::text::Utf8CharConverter::EncodeChar(c, bytes));
  }
  void DropLast() noexcept { out.pop_back(); }
};

struct Utf16Sink {
  oxa::string16_t& out;
  static constexpr std::uint32_t kMaxUnits = 2;
  void Put(char32_t c) {
    if (c <= 0xFFFF) {
      out.push_back(static_cast<char16_t>(c));
    } else if (c <= kMaxCodePoint) {
      const char32_t v = c - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  void DropLast() noexcept { out.pop_back(); }
};

template <class Sink>
void Reserve(const UrlStorage& storage, Sink& sink) {
  std::uint64_t ascii = 0;
  for (char32_t c : storage.text) ascii += c < 0x80 ? 1 : 0;
  const std::uint64_t units = ascii + (storage.text.size() - ascii) * Sink::kMaxUnits;
  if (units >= 0x7FFFFFFFu) throw std::length_error("vector::reserve");
  sink.out.reserve(static_cast<std::uint32_t>(units));
}

template <class Sink>
void PutRange(const CodePoints& text, std::uint32_t begin, std::uint32_t end, Sink& sink) {
  for (std::uint32_t i = begin; i < end; ++i) sink.Put(text[i]);
}

template <class Sink>
void WriteStorage(const UrlStorage& storage, Sink& sink) {
  const CodePoints& text = storage.text;
  const Span& host = storage.SpanOf(UrlPart::Host);
  const Span& port = storage.SpanOf(UrlPart::Port);
  if (host.empty()) {
    PutRange(text, 0, text.size(), sink);
  } else {
    std::uint8_t address[4];
    if (ReadIpv4Host(text.data() + host.begin, host.end - host.begin, address)) {
      PutRange(text, 0, host.begin, sink);
      char dotted[kIpv4TextSize];
      const std::size_t length = FormatIpv4Bytes(address, dotted);
      for (std::size_t k = 0; k < length; ++k) sink.Put(static_cast<char32_t>(dotted[k]));
    } else {
      PutRange(text, 0, host.end, sink);
    }
    if (port.end - port.begin == 1 && text[port.begin] == U'*') {
      sink.Put(U'*');
      PutRange(text, port.end, text.size(), sink);
    } else {
      PutRange(text, host.end, text.size(), sink);
    }
  }
}

// The root path "/" goes when nothing follows it.
bool DropsRootSlash(const UrlStorage& storage, std::uint32_t options) noexcept {
  const Span& path = storage.SpanOf(UrlPart::Path);
  return (options & NormalizePath) && !(options & KeepTrailingSlash) && !path.empty() &&
         storage.SpanOf(UrlPart::Query).empty() && storage.SpanOf(UrlPart::Fragment).empty() &&
         storage.text[path.end - 1] == U'/';
}

template <class Sink>
oxa::result_t Normalize(const char32_t* codePoints, std::size_t count, std::uint32_t options, oxa::ITracer* tracer,
                        Sink& sink) {
  sink.out.clear();
  if (count > CodePoints::max_size()) throw std::length_error("vector::reserve");
  UrlStorage storage(options);
  ReservePowerOfTwo(storage.text, count);
  UrlParser<UrlStorage> parser{storage, false, false};
  if (!ParseUrl(parser, codePoints, count, (options & LenientScheme) != 0)) {
    storage.text.clear();
    TraceFailure(tracer, "urlStorage.Parse failed");
    return oxa::eUnexpected;
  }
  if (storage.text.empty()) {
    TraceFailure(tracer, "urlStorage.IsUrlValid returned false");
    return oxa::eInvalidArgument;
  }
  Reserve(storage, sink);
  WriteStorage(storage, sink);
  if (DropsRootSlash(storage, options)) sink.DropLast();
  return oxa::sOk;
}

}  // namespace

oxa::result_t DecodeUtf8(const char* text, std::size_t length, CodePoints& out) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t count = 0;
  for (std::size_t i = 0; i < length; ++count) {
    const std::size_t n = Utf8SequenceLength(p[i]);
    if (n == 0 || length - i < n) return oxa::eInvalidArgument;
    for (std::size_t k = 1; k < n; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return oxa::eInvalidArgument;
    i += n;
  }
  if (count > CodePoints::max_size()) return oxa::eOutOfMemory;
  try {
    out.resize(static_cast<std::uint32_t>(count));
  } catch (...) {
    return oxa::eOutOfMemory;
  }
  std::size_t index = 0;
  for (std::size_t i = 0; i < length; ++index) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      out[index] = lead;
      ++i;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(lead);
    char32_t c = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (p[i + k] & 0x3F);
    out[index] = c;
    i += n;
  }
  return oxa::sOk;
}

oxa::result_t DecodeUtf16(const char16_t* text, std::size_t length, CodePoints& out) noexcept {
  std::size_t count = 0;
  for (std::size_t i = 0; i < length; ++count) {
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF) {
      if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return oxa::eInvalidArgument;
      i += 2;
    } else {
      ++i;
    }
  }
  if (count > CodePoints::max_size()) return oxa::eOutOfMemory;
  try {
    out.resize(static_cast<std::uint32_t>(count));
  } catch (...) {
    return oxa::eOutOfMemory;
  }
  std::size_t index = 0;
  for (std::size_t i = 0; i < length; ++index) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      out[index] = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      i += 2;
    } else {
      out[index] = unit;
      ++i;
    }
  }
  return oxa::sOk;
}

oxa::result_t NormalizeUrl(const char32_t* codePoints, std::size_t count, std::uint32_t options, OutputForm form,
                           oxa::ITracer* tracer, oxa::string8_t& out) {
  if (form == OutputForm::Technical) {
    TechnicalSink sink{out};
    return Normalize(codePoints, count, options, tracer, sink);
  }
  PlainSink sink{out};
  return Normalize(codePoints, count, options, tracer, sink);
}

oxa::result_t NormalizeUrl(const char32_t* codePoints, std::size_t count, std::uint32_t options,
                           oxa::ITracer* tracer, oxa::string16_t& out) {
  Utf16Sink sink{out};
  return Normalize(codePoints, count, options, tracer, sink);
}

}  // namespace network_services::url_normalizer
