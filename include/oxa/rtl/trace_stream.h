// The trace stream: builds one trace line in a message buffer of the tracer.
//
// How a line is traced:
//
//   char* buffer = nullptr;
//   if (tracer->CreateMessage(ITracer::kError, &buffer, 512) == 0) {
//     oxa::detail::TraceStream s(tracer, buffer, 512);
//     s << "oxa_tim\t" << "failed: " << std::hex << code;
//     s.Commit();
//   }
//
// Pieces are appended with nothing between them. Integers follow the base flag (decimal
// by default; std::hex and std::oct switch, std::dec returns); in decimal a negative
// value is "-" and its magnitude, in hexadecimal and octal the value is written as an
// unsigned number of its own width. std::showbase prefixes "0x" (hexadecimal) or "0"
// (octal). A width set with setw() pads the next insertion with the fill character:
// before the text (right, the default), after it (std::left), or between prefix and
// digits (std::internal); the width then returns to 0. The buffer grows through the
// tracer; when it cannot grow the line is dropped and Commit writes nothing.
#pragma once

#include <cstdint>
#include <ios>

#include "oxa/itracer.h"

namespace oxa {

class Exception;

namespace detail {

class TraceStream {
 public:
  // Standard stream flag values.
  static constexpr std::uint32_t kDec = 0x2;
  static constexpr std::uint32_t kFixed = 0x4;
  static constexpr std::uint32_t kHex = 0x8;
  static constexpr std::uint32_t kInternal = 0x10;
  static constexpr std::uint32_t kLeft = 0x20;
  static constexpr std::uint32_t kOct = 0x40;
  static constexpr std::uint32_t kRight = 0x80;
  static constexpr std::uint32_t kScientific = 0x100;
  static constexpr std::uint32_t kShowBase = 0x200;
  static constexpr std::uint32_t kSkipWs = 0x1000;
  static constexpr std::uint32_t kBaseField = kDec | kHex | kOct;
  static constexpr std::uint32_t kAdjustField = kInternal | kLeft | kRight;
  static constexpr std::uint32_t kFloatField = kFixed | kScientific;
  static constexpr std::uint32_t kInitialFlags = kDec | kSkipWs;

  // The tracer is not referenced: the caller keeps it alive. buffer and capacity are
  // those that CreateMessage gave.
  TraceStream(ITracer* tracer, char* buffer, std::uint32_t capacity) noexcept
      : m_tracer(tracer), m_buffer(buffer), m_capacity(capacity) {}
  TraceStream(const TraceStream&) = delete;
  TraceStream& operator=(const TraceStream&) = delete;

  // Hands the line to the tracer; the stream then holds no buffer.
  void Commit() noexcept;

  // Appends n bytes, growing the buffer when needed; false when the line was dropped.
  bool Append(const char* p, std::uint32_t n) noexcept;
  // Appends prefix and text padded to the width (which then returns to 0).
  void Insert(const char* prefix, std::uint32_t prefixLength, const char* text,
              std::uint32_t textLength) noexcept;

  std::uint32_t flags() const noexcept { return m_flags; }
  void setf(std::uint32_t flags, std::uint32_t group) noexcept { m_flags = (m_flags & ~group) | (flags & group); }
  void setf(std::uint32_t flags) noexcept { m_flags |= flags; }
  void unsetf(std::uint32_t flags) noexcept { m_flags &= ~flags; }
  std::int32_t width() const noexcept { return m_width; }
  void width(std::int32_t w) noexcept { m_width = w; }
  char fill() const noexcept { return m_fill; }
  void fill(char c) noexcept { m_fill = c; }
  std::int32_t precision() const noexcept { return m_precision; }
  void precision(std::int32_t p) noexcept { m_precision = p; }

  const char* buffer() const noexcept { return m_buffer; }
  std::uint32_t length() const noexcept { return m_length; }
  std::uint32_t capacity() const noexcept { return m_capacity; }

 private:
  bool Reserve(std::uint64_t needed) noexcept;

  ITracer* m_tracer;
  char* m_buffer;
  std::uint32_t m_capacity;
  std::uint32_t m_length = 0;
  std::uint32_t m_flags = kInitialFlags;
  std::int32_t m_precision = 6;
  std::int32_t m_width = 0;
  char m_fill = ' ';
};

// Appends prefix and text honouring the stream's width, adjustment and fill.
void stream_insert(TraceStream& s, const char* prefix, const char* text) noexcept;

// Width and fill for the next insertion.
struct trace_setw {
  std::int32_t width;
};
struct trace_setfill {
  char fill;
};
inline trace_setw setw(std::int32_t width) noexcept { return {width}; }
inline trace_setfill setfill(char fill) noexcept { return {fill}; }

TraceStream& operator<<(TraceStream& s, const char* text) noexcept;
TraceStream& operator<<(TraceStream& s, char c) noexcept;
TraceStream& operator<<(TraceStream& s, bool value) noexcept;
TraceStream& operator<<(TraceStream& s, int value) noexcept;
TraceStream& operator<<(TraceStream& s, unsigned int value) noexcept;
TraceStream& operator<<(TraceStream& s, long value) noexcept;
TraceStream& operator<<(TraceStream& s, unsigned long value) noexcept;
TraceStream& operator<<(TraceStream& s, long long value) noexcept;
TraceStream& operator<<(TraceStream& s, unsigned long long value) noexcept;
TraceStream& operator<<(TraceStream& s, short value) noexcept;
TraceStream& operator<<(TraceStream& s, unsigned short value) noexcept;
TraceStream& operator<<(TraceStream& s, double value) noexcept;
// An address: "0x" and lower-case hexadecimal digits.
TraceStream& operator<<(TraceStream& s, const void* p) noexcept;
// The standard manipulators dec, hex, oct, showbase, noshowbase, left, right, internal,
// fixed and scientific.
TraceStream& operator<<(TraceStream& s, std::ios_base& (*manipulator)(std::ios_base&)) noexcept;
TraceStream& operator<<(TraceStream& s, trace_setw w) noexcept;
TraceStream& operator<<(TraceStream& s, trace_setfill f) noexcept;

}  // namespace detail

// The trace form of an exception: its display text, then ";" and the display text of each
// inner exception in turn; a text that cannot be converted to the multibyte encoding is
// written as "<Exception display text conversion error>".
detail::TraceStream& operator<<(detail::TraceStream& s, const Exception& e) noexcept;

}  // namespace oxa
