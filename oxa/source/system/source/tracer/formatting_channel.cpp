#include "formatting_channel.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "oxa/rtl/datetime.h"
#include "oxa/rtl/text_conversion.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/tracer/trace_level.h"

namespace oxa::tracer {

namespace {

// Bytes of the buffer into which the host name is read (the longest host name and its
// terminator).
constexpr std::size_t kHostNameBufferSize = 257;

// The local time of a record, as the prefix needs it.
struct LineTime {
  std::uint16_t year, month, day, hour, minute, second, milliseconds;
};

bool ToLineTime(std::uint64_t timestamp, LineTime& out) noexcept {
  try {
    const std::int64_t posix = datetime::FileTimeToPosixTime(static_cast<std::int64_t>(timestamp));
    std::tm local{};
    datetime::PosixTimeToLocalTime(posix, local);
    out.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    out.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    out.day = static_cast<std::uint16_t>(local.tm_mday);
    out.hour = static_cast<std::uint16_t>(local.tm_hour);
    out.minute = static_cast<std::uint16_t>(local.tm_min);
    out.second = static_cast<std::uint16_t>(local.tm_sec);
    out.milliseconds = static_cast<std::uint16_t>((posix / 10000) % 1000);
    return true;
  } catch (...) {
    return false;
  }
}

// The host name, converted from the multibyte encoding to UTF-16 and back as every text
// of the framework is; "unknown" when it cannot be read or converted.
void HostName(char (&out)[kHostNameBufferSize]) noexcept {
  static constexpr char kUnknown[] = "unknown";
  char raw[kHostNameBufferSize] = {};
  if (gethostname(raw, sizeof(raw) - 1) != 0) {
    std::memcpy(out, kUnknown, sizeof(kUnknown));
    return;
  }
  string16_t wide;
  string8_t narrow;
  if (Failed(text::Convert(raw, wide)) || Failed(text::Convert(wide, narrow)) || narrow.size() >= sizeof(out)) {
    std::memcpy(out, kUnknown, sizeof(kUnknown));
    return;
  }
  std::memcpy(out, narrow.c_str(), narrow.size() + 1);
}

// Writes into a fixed buffer by the rules of the prefix: a single character only while at
// least 3 bytes remain; a placeholder's output only when it fits with a terminator, and
// otherwise the prefix ends there.
class PrefixWriter {
 public:
  PrefixWriter(char* buffer, std::size_t capacity) noexcept : m_buffer(buffer), m_capacity(capacity) {}

  std::size_t remaining() const noexcept { return m_capacity - m_length; }
  std::size_t length() const noexcept { return m_length; }
  bool stopped() const noexcept { return m_stopped; }

  // Copied or escaped characters (one, or a backslash and its character).
  void Characters(const char* p, std::size_t n) noexcept {
    if (remaining() >= 3) Append(p, n);
  }

  // The output of one placeholder.
  void Field(const char* p, std::size_t n) noexcept {
    if (n + 1 > remaining()) {
      m_stopped = true;
      return;
    }
    Append(p, n);
  }
  void Field(const char* p) noexcept { Field(p, std::strlen(p)); }

  void Number(std::uint64_t value, int width) noexcept {
    char digits[24];
    const int n = std::snprintf(digits, sizeof(digits), "%0*llu", width, static_cast<unsigned long long>(value));
    Field(digits, static_cast<std::size_t>(n));
  }

  void Terminate() noexcept { m_buffer[m_length] = '\0'; }

 private:
  void Append(const char* p, std::size_t n) noexcept {
    std::memcpy(m_buffer + m_length, p, n);
    m_length += n;
  }

  char* m_buffer;
  std::size_t m_capacity;
  std::size_t m_length = 0;
  bool m_stopped = false;
};

// The character that an escape gives, or 0 when the backslash stays with its character.
char EscapedCharacter(char c) noexcept {
  switch (c) {
    case '"':
    case '\'':
    case '?':
    case '\\':
      return c;
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    default:
      return 0;
  }
}

// The length of the category text: up to its terminating zero, never past its range.
std::size_t CategoryLength(const types::range_t<const char*>& category) noexcept {
  if (!category.first || category.first == category.last) return 0;
  if (category.last < category.first) return std::strlen(category.first);
  const void* zero = std::memchr(category.first, '\0', static_cast<std::size_t>(category.last - category.first));
  return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - category.first)
              : static_cast<std::size_t>(category.last - category.first);
}

void Placeholder(PrefixWriter& out, char c, const TraceRecord& record, const LineTime& time) noexcept {
  switch (c) {
    case '%':
      out.Field("%", 1);
      break;
    case 'C':
      out.Field(record.category.first ? record.category.first : "", CategoryLength(record.category));
      break;
    case 'D':
      out.Number(record.auxiliaryValue, 0);
      break;
    case 'H':
      out.Number(time.hour, 2);
      break;
    case 'I': {
      char hex[24];
      const int n = std::snprintf(hex, sizeof(hex), "0x%llx", static_cast<unsigned long long>(record.threadId));
      out.Field(hex, static_cast<std::size_t>(n));
      break;
    }
    case 'M':
      out.Number(time.minute, 2);
      break;
    case 'N': {
      char host[kHostNameBufferSize];
      HostName(host);
      out.Field(host);
      break;
    }
    case 'P':
      out.Number(static_cast<std::uint32_t>(record.processId), 0);
      break;
    case 'S':
      out.Number(time.second, 2);
      break;
    case 'X': {
      char clock[32];
      const int n = std::snprintf(clock, sizeof(clock), "%02u:%02u:%02u.%03u", unsigned{time.hour},
                                  unsigned{time.minute}, unsigned{time.second}, unsigned{time.milliseconds});
      out.Field(clock, static_cast<std::size_t>(n));
      break;
    }
    case 'Y':
      out.Number(time.year, 4);
      break;
    case 'd':
      out.Number(time.day, 2);
      break;
    case 'i':
      out.Number(time.milliseconds, 3);
      break;
    case 'm':
      out.Number(time.month, 2);
      break;
    case 'p':
      out.Field(LevelName(record.level), 3);
      break;
    default: {
      const char unknown[2] = {'%', c};
      out.Field(unknown, 2);
      break;
    }
  }
}

}  // namespace

std::size_t BuildTracePrefix(const char* format, std::size_t formatLength, const TraceRecord& record,
                             char* buffer, std::size_t capacity) noexcept {
  if (capacity == 0) return 0;
  buffer[0] = '\0';
  LineTime time{};
  if (formatLength == 0 || !ToLineTime(record.timestamp, time)) return 0;

  PrefixWriter out(buffer, capacity);
  for (std::size_t i = 0; i < formatLength && !out.stopped(); ++i) {
    const char c = format[i];
    const bool last = i + 1 == formatLength;
    if (c == '%' && !last) {
      Placeholder(out, format[++i], record, time);
    } else if (c == '\\' && !last) {
      const char next = format[++i];
      const char escaped = EscapedCharacter(next);
      if (escaped) {
        out.Characters(&escaped, 1);
      } else {
        const char pair[2] = {'\\', next};
        out.Characters(pair, 2);
      }
    } else {
      out.Characters(&c, 1);
    }
  }
  out.Terminate();
  return out.length();
}

FormattingChannel::FormattingChannel(IServiceLocator* locator)
    : ObjectRootEx(locator), m_format(kDefaultTraceFormat) {}

FormattingChannel::~FormattingChannel() {
  if (m_next) m_next->Release();
}

result_t FormattingChannel::FinishConstruction() {
  return m_lock.Init();
}

result_t FormattingChannel::Write(const TraceRecord* record) {
  if (!record) return eInvalidArgument;
  // Held until the next channel has returned, so that a new format or channel waits for
  // the lines in flight.
  sync::ScopedReadLock guard(m_lock.native());
  if (!m_next) return sFalse;
  char prefix[kPrefixBufferSize];
  const std::size_t n = BuildTracePrefix(m_format.data(), m_format.size(), *record, prefix, sizeof(prefix));
  TraceRecord copy = *record;
  copy.prefix = {prefix, prefix + n};
  return m_next->Write(&copy);
}

result_t FormattingChannel::GetFormat(string8_t* format) {
  if (!format) return eInvalidArgument;
  sync::ScopedReadLock guard(m_lock.native());
  try {
    format->assign(m_format.data(), m_format.size());
  } catch (const std::bad_alloc&) {
    return eOutOfMemory;
  } catch (const std::length_error&) {
    return eOutOfMemory;
  }
  return sOk;
}

result_t FormattingChannel::SetFormat(const char* format) {
  if (!format) return eInvalidArgument;
  // The copy is made before the lock is taken; the swap cannot fail.
  string8_t copy;
  try {
    copy.assign(format);
  } catch (const std::bad_alloc&) {
    return eOutOfMemory;
  } catch (const std::length_error&) {
    return eOutOfMemory;
  }
  {
    sync::ScopedWriteLock guard(m_lock.native());
    m_format.swap(copy);
  }
  return sOk;
}

result_t FormattingChannel::GetChannel(IChannel** channel) {
  if (!channel) return eInvalidArgument;
  sync::ScopedReadLock guard(m_lock.native());
  if (m_next) m_next->AddRef();
  *channel = m_next;
  return sOk;
}

result_t FormattingChannel::SetChannel(IChannel* channel) {
  if (channel) channel->AddRef();
  IChannel* old = nullptr;
  try {
    sync::ScopedWriteLock guard(m_lock.native());
    old = m_next;
    m_next = channel;
  } catch (...) {
    if (channel) channel->Release();
    throw;
  }
  if (old) old->Release();
  return sOk;
}

}  // namespace oxa::tracer
