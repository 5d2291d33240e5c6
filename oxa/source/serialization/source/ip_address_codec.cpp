#include "oxa/util/ip_address_codec.h"

#include <cstdio>
#include <cstring>

namespace oxa::ip {

namespace {

// --- text output -----------------------------------------------------------------------

class TextOut {
 public:
  explicit TextOut(char* out) noexcept : m_out(out) { m_out[0] = '\0'; }
  void Put(const char* text) noexcept {
    while (*text && m_length + 1 < kMaxTextLength) m_out[m_length++] = *text++;
    m_out[m_length] = '\0';
  }
  template <class... Args>
  void Printf(const char* format, Args... args) noexcept {
    char piece[32];
    std::snprintf(piece, sizeof piece, format, args...);
    Put(piece);
  }
  char Last() const noexcept { return m_length ? m_out[m_length - 1] : '\0'; }
  std::uint32_t Length() const noexcept { return m_length; }

 private:
  char* m_out;
  std::uint32_t m_length = 0;
};

void PutDotted(TextOut& out, std::uint32_t a) noexcept {
  out.Printf("%d.%d.%d.%d", int(a >> 24), int((a >> 16) & 0xff), int((a >> 8) & 0xff), int(a & 0xff));
}

std::uint32_t Group(const ipv6_t& a, int i) noexcept {
  const std::uint64_t half = i < 4 ? a.high : a.low;
  return static_cast<std::uint32_t>((half >> (48 - 16 * (i % 4))) & 0xffff);
}

// --- text input ------------------------------------------------------------------------

// A cursor over [p, e); reading past e or at a NUL gives 0.
struct Cursor {
  const char* p;
  const char* e;
  char Peek(std::size_t ahead = 0) const noexcept {
    return p + ahead < e ? p[ahead] : '\0';
  }
  bool AtEnd() const noexcept { return Peek() == '\0'; }
};

const char* EndOf(const char* text, const char* end) noexcept {
  if (end) return end;
  return text + std::strlen(text);
}

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number of at least one digit, at most limit.
bool ReadDecimal(Cursor& c, std::uint64_t limit, std::uint64_t* value) noexcept {
  if (!IsDigit(c.Peek())) return false;
  std::uint64_t v = 0;
  while (IsDigit(c.Peek())) {
    v = v * 10 + static_cast<std::uint64_t>(c.Peek() - '0');
    if (v > limit) return false;
    ++c.p;
  }
  *value = v;
  return true;
}

// One IPv4 component: decimal, octal after a leading 0, hexadecimal after 0x; at most 255.
bool ReadComponent(Cursor& c, std::uint32_t* value) noexcept {
  std::uint32_t v = 0;
  if (c.Peek() == '0' && (c.Peek(1) == 'x' || c.Peek(1) == 'X')) {
    c.p += 2;
    if (HexValue(c.Peek()) < 0) return false;
    while (HexValue(c.Peek()) >= 0) {
      v = v * 16 + static_cast<std::uint32_t>(HexValue(c.Peek()));
      if (v > 255) return false;
      ++c.p;
    }
  } else if (c.Peek() == '0') {
    ++c.p;
    while (IsDigit(c.Peek())) {
      const int d = c.Peek() - '0';
      if (d > 7) return false;
      v = v * 8 + static_cast<std::uint32_t>(d);
      if (v > 255) return false;
      ++c.p;
    }
  } else {
    std::uint64_t d = 0;
    if (!ReadDecimal(c, 255, &d)) return false;
    v = static_cast<std::uint32_t>(d);
  }
  *value = v;
  return true;
}

// Four components separated by ".".
bool ReadDotted(Cursor& c, std::uint32_t* address) noexcept {
  std::uint32_t a = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (c.Peek() != '.') return false;
      ++c.p;
    }
    std::uint32_t part = 0;
    if (!ReadComponent(c, &part)) return false;
    a = (a << 8) | part;
  }
  *address = a;
  return true;
}

// Whether the text from c up to the next ":" or the end of the address holds a ".".
bool NextPieceIsDotted(const Cursor& c) noexcept {
  for (std::size_t i = 0;; ++i) {
    const char ch = c.Peek(i);
    if (ch == '.') return true;
    if (ch == '\0' || ch == ':' || ch == ']' || ch == '%') return false;
  }
}

bool IsAddressEnd(char ch) noexcept { return ch == '\0' || ch == ']' || ch == '%'; }

// The address part of an IPv6 text.
bool ReadIpv6Address(Cursor& c, ipv6_t* out) noexcept {
  std::uint32_t head[8];
  std::uint32_t tail[8];
  int nhead = 0;
  int ntail = 0;
  bool compressed = false;
  if (c.Peek() == ':') {
    if (c.Peek(1) != ':') return false;
    compressed = true;
    c.p += 2;
  }
  while (!IsAddressEnd(c.Peek())) {
    std::uint32_t* groups = compressed ? tail : head;
    int& n = compressed ? ntail : nhead;
    if (nhead + ntail >= 8) return false;
    if (NextPieceIsDotted(c)) {
      if (nhead + ntail > 6) return false;
      std::uint32_t v4 = 0;
      if (!ReadDotted(c, &v4)) return false;
      groups[n++] = v4 >> 16;
      groups[n++] = v4 & 0xffff;
      if (!IsAddressEnd(c.Peek())) return false;
      break;
    }
    if (HexValue(c.Peek()) < 0) return false;
    std::uint32_t g = 0;
    int digits = 0;
    while (HexValue(c.Peek()) >= 0) {
      if (++digits > 4) return false;
      g = g * 16 + static_cast<std::uint32_t>(HexValue(c.Peek()));
      ++c.p;
    }
    groups[n++] = g;
    if (c.Peek() != ':') break;
    if (c.Peek(1) == ':') {
      if (compressed) return false;
      compressed = true;
      c.p += 2;
      continue;
    }
    ++c.p;
    // A single ":" must be followed by another group.
    if (IsAddressEnd(c.Peek())) return false;
  }
  const int total = nhead + ntail;
  if (compressed ? total > 7 : total != 8) return false;
  std::uint32_t groups[8] = {};
  for (int i = 0; i < nhead; ++i) groups[i] = head[i];
  for (int i = 0; i < ntail; ++i) groups[8 - ntail + i] = tail[i];
  ipv6_t a;
  for (int i = 0; i < 4; ++i) a.high = (a.high << 16) | groups[i];
  for (int i = 4; i < 8; ++i) a.low = (a.low << 16) | groups[i];
  *out = a;
  return true;
}

// The family of an ip_t or ip_endpoint_t text: 0 empty, 6 when the first character is
// ":" or one of the second to sixth is, else 4.
std::uint32_t FamilyOfText(const char* text, const char* end) noexcept {
  if (text == end || *text == '\0') return kIpFamilyNone;
  if (*text == ':') return kIpFamilyV6;
  for (const char* p = text + 1; p < end && p < text + 6 && *p; ++p)
    if (*p == ':') return kIpFamilyV6;
  return kIpFamilyV4;
}

// --- binary ----------------------------------------------------------------------------

void PutLe(std::uint8_t* p, std::uint64_t v, int bytes) noexcept {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t GetLe(const std::uint8_t* p, int bytes) noexcept {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::uint32_t PutV4(std::uint8_t* p, const ipv4_t& a) noexcept {
  PutLe(p, a.address, 4);
  return 4;
}
std::uint32_t PutV6(std::uint8_t* p, const ipv6_t& a) noexcept {
  PutLe(p, a.low, 8);
  PutLe(p + 8, a.high, 8);
  return 16;
}
std::uint32_t PutV4Endpoint(std::uint8_t* p, const ipv4_endpoint_t& e) noexcept {
  PutV4(p, e.address);
  PutLe(p + 4, e.port, 2);
  return 6;
}
std::uint32_t PutV6Endpoint(std::uint8_t* p, const ipv6_endpoint_t& e) noexcept {
  PutV6(p, e.address);
  PutLe(p + 16, e.port, 2);
  PutLe(p + 18, e.scopeId, 4);
  return 22;
}

result_t Store(const std::uint8_t* bytes, std::uint32_t n, types::vector_t<std::uint8_t>* out) {
  if (!out) return eInvalidArgument;
  out->assign(bytes, bytes + n);
  return sOk;
}

bool Take(const std::uint8_t** cursor, const std::uint8_t* end, std::uint32_t n) noexcept {
  return *cursor <= end && static_cast<std::size_t>(end - *cursor) >= n;
}

ipv4_t GetV4(const std::uint8_t* p) noexcept { return ipv4_t{static_cast<std::uint32_t>(GetLe(p, 4))}; }
ipv6_t GetV6(const std::uint8_t* p) noexcept { return ipv6_t{GetLe(p, 8), GetLe(p + 8, 8)}; }
ipv4_endpoint_t GetV4Endpoint(const std::uint8_t* p) noexcept {
  return ipv4_endpoint_t{GetV4(p), static_cast<std::uint16_t>(GetLe(p + 4, 2))};
}
ipv6_endpoint_t GetV6Endpoint(const std::uint8_t* p) noexcept {
  return ipv6_endpoint_t{GetV6(p), static_cast<std::uint32_t>(GetLe(p + 18, 4)),
                         static_cast<std::uint16_t>(GetLe(p + 16, 2))};
}

}  // namespace

// --- formatting ------------------------------------------------------------------------

std::uint32_t FormatIpv4(std::uint32_t address, std::uint16_t port, char* out) noexcept {
  TextOut text(out);
  PutDotted(text, address);
  if (port != 0) text.Printf(":%hu", port);
  return text.Length();
}

std::uint32_t FormatIpv6(const ipv6_t& a, std::uint32_t scopeId, std::uint16_t port, char* out) noexcept {
  TextOut text(out);
  if (port != 0) text.Put("[");
  if (a.high == 0 && a.low == 0) {
    text.Put("::");
  } else {
    const std::uint32_t bits63to32 = static_cast<std::uint32_t>(a.low >> 32);
    const bool tail = (a.high == 0 && (a.low >> 32) == 0 && a.low >= 0x10000) ||
                      (a.high == 0 && (bits63to32 == 0x0000ffffu || bits63to32 == 0xffff0000u)) ||
                      Group(a, 5) == 0x5efe;
    const std::uint32_t atStart = port != 0 ? 1 : 0;
    int pending = 0;
    const int groups = tail ? 7 : 8;
    for (int i = 0; i < groups; ++i) {
      const bool beginning = text.Length() == atStart;
      if (beginning ? pending >= 2 : text.Last() != ':') text.Put(":");
      if (tail && i == 6) {
        if (pending >= 2) {
          text.Put(":");
          pending = -1;
        }
        PutDotted(text, static_cast<std::uint32_t>(a.low & 0xffffffffu));
        break;
      }
      const std::uint32_t g = Group(a, i);
      if (g == 0) {
        if (pending < 0)
          text.Put("0");
        else
          ++pending;
        continue;
      }
      if (pending == 1) {
        text.Put("0:");
        pending = 0;
      } else if (pending >= 2) {
        text.Put(":");
        pending = -1;
      }
      text.Printf("%x", g);
    }
    if (!tail) {
      if (pending == 1)
        text.Put("0");
      else if (pending >= 2)
        text.Put(":");
    }
  }
  if (scopeId != 0) text.Printf("%%%u", scopeId);
  if (port != 0) text.Printf("]:%hu", port);
  return text.Length();
}

std::uint32_t Format(const ipv4_t& value, char* out) noexcept { return FormatIpv4(value.address, 0, out); }
std::uint32_t Format(const ipv6_t& value, char* out) noexcept { return FormatIpv6(value, 0, 0, out); }
std::uint32_t Format(const ip_t& value, char* out) noexcept {
  if (value.family == kIpFamilyV4) return FormatIpv4(value.v4().address, 0, out);
  if (value.family == kIpFamilyV6) return FormatIpv6(value.v6(), 0, 0, out);
  out[0] = '\0';
  return 0;
}
std::uint32_t Format(const ipv4_endpoint_t& value, char* out) noexcept {
  return FormatIpv4(value.address.address, value.port, out);
}
std::uint32_t Format(const ipv6_endpoint_t& value, char* out) noexcept {
  return FormatIpv6(value.address, value.scopeId, value.port, out);
}
std::uint32_t Format(const ip_endpoint_t& value, char* out) noexcept {
  if (value.family == kIpFamilyV4) return Format(value.v4(), out);
  if (value.family == kIpFamilyV6) return Format(value.v6(), out);
  out[0] = '\0';
  return 0;
}

// --- parsing ---------------------------------------------------------------------------

result_t ParseIpv4(const char* text, const char* end, std::uint32_t* address, std::uint16_t* port) noexcept {
  if (!text) return eFail;
  Cursor c{text, EndOf(text, end)};
  std::uint32_t a = 0;
  if (!ReadDotted(c, &a)) return eFail;
  std::uint64_t p = 0;
  if (c.Peek() == ':') {
    ++c.p;
    if (!ReadDecimal(c, 65535, &p)) return eFail;
  }
  if (!c.AtEnd()) return eFail;
  *address = a;
  if (port) *port = static_cast<std::uint16_t>(p);
  return sOk;
}

result_t ParseIpv6(const char* text, const char* end, ipv6_t* address, std::uint32_t* scopeId,
                   std::uint16_t* port) noexcept {
  if (!text) return eFail;
  Cursor c{text, EndOf(text, end)};
  const bool bracketed = c.Peek() == '[';
  if (bracketed) ++c.p;
  // At most seven ":"; seven with a dotted tail is one group too many.
  int colons = 0;
  bool dot = false;
  for (std::size_t i = 0; c.Peek(i) != '\0' && c.Peek(i) != ']'; ++i) {
    if (c.Peek(i) == ':') ++colons;
    if (c.Peek(i) == '.') dot = true;
  }
  if (colons >= 8 || (colons == 7 && dot)) return eFail;
  ipv6_t a;
  if (!ReadIpv6Address(c, &a)) return eFail;
  std::uint64_t scope = 0;
  if (c.Peek() == '%') {
    ++c.p;
    if (!ReadDecimal(c, 0xffffffffu, &scope)) return eFail;
  }
  std::uint64_t p = 0;
  if (bracketed) {
    if (c.Peek() != ']') return eFail;
    ++c.p;
    if (c.Peek() == ':') {
      ++c.p;
      if (!ReadDecimal(c, 65535, &p)) return eFail;
    }
  }
  if (!c.AtEnd()) return eFail;
  *address = a;
  if (scopeId) *scopeId = static_cast<std::uint32_t>(scope);
  if (port) *port = static_cast<std::uint16_t>(p);
  return sOk;
}

result_t Parse(const char* text, const char* end, ipv4_t* value) noexcept {
  return ParseIpv4(text, end, &value->address, nullptr);
}
result_t Parse(const char* text, const char* end, ipv6_t* value) noexcept {
  return ParseIpv6(text, end, value, nullptr, nullptr);
}
result_t Parse(const char* text, const char* end, ipv4_endpoint_t* value) noexcept {
  return ParseIpv4(text, end, &value->address.address, &value->port);
}
result_t Parse(const char* text, const char* end, ipv6_endpoint_t* value) noexcept {
  return ParseIpv6(text, end, &value->address, &value->scopeId, &value->port);
}

result_t Parse(const char* text, const char* end, ip_t* value) noexcept {
  if (!text) return eFail;
  end = EndOf(text, end);
  ip_t parsed;
  switch (FamilyOfText(text, end)) {
    case kIpFamilyNone:
      break;
    case kIpFamilyV4: {
      ipv4_t a;
      if (Parse(text, end, &a) < 0) return eFail;
      parsed.set(a);
      break;
    }
    default: {
      ipv6_t a;
      if (Parse(text, end, &a) < 0) return eFail;
      parsed.set(a);
      break;
    }
  }
  *value = parsed;
  return sOk;
}

result_t Parse(const char* text, const char* end, ip_endpoint_t* value) noexcept {
  if (!text) return eFail;
  end = EndOf(text, end);
  ip_endpoint_t parsed;
  switch (FamilyOfText(text, end)) {
    case kIpFamilyNone:
      break;
    case kIpFamilyV4: {
      ipv4_endpoint_t e;
      if (Parse(text, end, &e) < 0) return eFail;
      parsed.set(e);
      break;
    }
    default: {
      ipv6_endpoint_t e;
      if (Parse(text, end, &e) < 0) return eFail;
      parsed.set(e);
      break;
    }
  }
  *value = parsed;
  return sOk;
}

// --- binary ----------------------------------------------------------------------------

result_t WriteBinary(const ipv4_t& value, types::vector_t<std::uint8_t>* bytes) {
  std::uint8_t b[4];
  return Store(b, PutV4(b, value), bytes);
}
result_t WriteBinary(const ipv6_t& value, types::vector_t<std::uint8_t>* bytes) {
  std::uint8_t b[16];
  return Store(b, PutV6(b, value), bytes);
}
result_t WriteBinary(const ipv4_endpoint_t& value, types::vector_t<std::uint8_t>* bytes) {
  std::uint8_t b[6];
  return Store(b, PutV4Endpoint(b, value), bytes);
}
result_t WriteBinary(const ipv6_endpoint_t& value, types::vector_t<std::uint8_t>* bytes) {
  std::uint8_t b[22];
  return Store(b, PutV6Endpoint(b, value), bytes);
}
result_t WriteBinary(const ip_t& value, types::vector_t<std::uint8_t>* bytes) {
  std::uint8_t b[17];
  b[0] = static_cast<std::uint8_t>(value.family);
  switch (value.family) {
    case kIpFamilyNone: return Store(b, 1, bytes);
    case kIpFamilyV4: return Store(b, 1 + PutV4(b + 1, value.v4()), bytes);
    case kIpFamilyV6: return Store(b, 1 + PutV6(b + 1, value.v6()), bytes);
    default: return eNotSupported;
  }
}
result_t WriteBinary(const ip_endpoint_t& value, types::vector_t<std::uint8_t>* bytes) {
  std::uint8_t b[23];
  b[0] = static_cast<std::uint8_t>(value.family);
  switch (value.family) {
    case kIpFamilyNone: return Store(b, 1, bytes);
    case kIpFamilyV4: return Store(b, 1 + PutV4Endpoint(b + 1, value.v4()), bytes);
    case kIpFamilyV6: return Store(b, 1 + PutV6Endpoint(b + 1, value.v6()), bytes);
    default: return eNotSupported;
  }
}

result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ipv4_t* value) noexcept {
  if (!Take(cursor, end, 4)) return eInvalidSize;
  *value = GetV4(*cursor);
  *cursor += 4;
  return sOk;
}
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ipv6_t* value) noexcept {
  if (!Take(cursor, end, 16)) return eInvalidSize;
  *value = GetV6(*cursor);
  *cursor += 16;
  return sOk;
}
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ipv4_endpoint_t* value) noexcept {
  if (!Take(cursor, end, 6)) return eInvalidSize;
  *value = GetV4Endpoint(*cursor);
  *cursor += 6;
  return sOk;
}
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ipv6_endpoint_t* value) noexcept {
  if (!Take(cursor, end, 22)) return eInvalidSize;
  *value = GetV6Endpoint(*cursor);
  *cursor += 22;
  return sOk;
}
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ip_t* value) noexcept {
  if (!Take(cursor, end, 1)) return eInvalidSize;
  const std::uint8_t family = **cursor;
  ++*cursor;
  ip_t read;
  switch (family) {
    case kIpFamilyNone:
      break;
    case kIpFamilyV4:
      if (!Take(cursor, end, 4)) return eInvalidSize;
      read.set(GetV4(*cursor));
      *cursor += 4;
      break;
    case kIpFamilyV6:
      if (!Take(cursor, end, 16)) return eInvalidSize;
      read.set(GetV6(*cursor));
      *cursor += 16;
      break;
    default:
      return eNotSupported;
  }
  *value = read;
  return sOk;
}
result_t ReadBinary(const std::uint8_t** cursor, const std::uint8_t* end, ip_endpoint_t* value) noexcept {
  if (!Take(cursor, end, 1)) return eInvalidSize;
  const std::uint8_t family = **cursor;
  ++*cursor;
  ip_endpoint_t read;
  switch (family) {
    case kIpFamilyNone:
      break;
    case kIpFamilyV4:
      if (!Take(cursor, end, 6)) return eInvalidSize;
      read.set(GetV4Endpoint(*cursor));
      *cursor += 6;
      break;
    case kIpFamilyV6:
      if (!Take(cursor, end, 22)) return eInvalidSize;
      read.set(GetV6Endpoint(*cursor));
      *cursor += 22;
      break;
    default:
      return eNotSupported;
  }
  *value = read;
  return sOk;
}

}  // namespace oxa::ip
