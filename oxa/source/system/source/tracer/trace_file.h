// The trace file format and the object that writes one trace file.
//
// A trace file is only ever appended to: a header when the file is opened, one line per
// trace record (prefix, text, line feed, copied unchanged) and a footer when the channel
// lets go of the file. With a scramble key every byte of the file is XORed with the
// repeating key; applying the same key from the start of the file gives the plain bytes
// back. Scrambling hides the lines from a casual look only: it is a file format, not a
// protection, and nothing secret may be traced at any level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "oxa/iallocator.h"
#include "oxa/posix/file.h"
#include "oxa/rtl/range.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"
#include "oxa/tracer/trace_record.h"

namespace oxa::tracer {

// The start of the first header line; the local time and the process id follow.
inline constexpr const char* kTraceFileHeaderStart = "QRX TRACE FILE\t Version: 1.6.0.193  Time: ";
// The start of the footer; the local time to the second follows.
inline constexpr const char* kTraceFileFooterStart = "End of trace file, time: ";

using ScrambleKey = types::vector_t<std::uint8_t>;

// The header of a file opened at the local time `local` by process pid: the first line
// (time to the minute, the process id in decimal and hexadecimal), the header text and a
// line feed when the text is not empty, then an empty line.
std::string FormatTraceFileHeader(const std::tm& local, std::int64_t pid, std::string_view headerText);
// The footer line for the local time `local` (time to the second).
std::string FormatTraceFileFooter(const std::tm& local);

class TraceFile {
 public:
  // The allocator serves the key copy and the line buffers (null: the C heap).
  explicit TraceFile(IAllocator* allocator) noexcept;
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Opens path with write access and the disposition, after copying key into the file's
  // key and setting the key position to 0. A file open before is closed (without footer).
  // Files are created readable and writable by the user only, and an existing file is
  // made so.
  result_t Open(const char16_t* path, std::uint32_t disposition, const ScrambleKey& key) noexcept;
  // Seeks to the end, and keeps the key position in step with the file offset, so that a
  // file continued by a later session still unscrambles with the key from its start.
  result_t SeekToEnd() noexcept;
  // Writes the header for now and this process (see FormatTraceFileHeader).
  result_t WriteHeader(const string8_t& headerText) noexcept;
  // Writes the footer for now.
  result_t WriteFooter() noexcept;
  // Writes one record as prefix, text and a line feed with one write call.
  result_t WriteRecord(const TraceRecord& record) noexcept;
  // Writes the bytes with one write call, scrambling them in place first when a key is
  // set. 0 when all were written, 0x8000005c after a short write, the mapped errno of a
  // failing call (0x80010101 without an open file). The key position advances by the
  // bytes written.
  result_t Write(char* data, std::size_t size) noexcept;
  // Forces the file's data to the device; 0x8000006a without an open file.
  result_t Flush() noexcept;
  // The file's size from the open descriptor.
  result_t Size(std::uint64_t* size) noexcept;
  // Closes the file (nothing is written).
  void Close() noexcept;

  // The open of the named-file channels: open always (the file is created when missing),
  // seek to the end and write the header. A failure is returned; the file may stay open.
  result_t OpenForAppending(const char16_t* path, const ScrambleKey& key, const string8_t& headerText) noexcept;
  // Lets go of an open file: the footer, then the close. Nothing happens without a file.
  void CloseWithFooter() noexcept;

  bool IsOpen() const noexcept { return m_file.IsOpen(); }

 private:
  void SetKey(const ScrambleKey& key);
  void WipeKey() noexcept;
  // Writes a text that is the caller's to give away (it is scrambled in place).
  result_t WriteText(std::string text) noexcept;

  IAllocator* m_allocator;
  posix::File m_file;
  ScrambleKey m_key;
  std::size_t m_keyPosition = 0;
};

// Stores the bytes of a key range into a key vector, wiping the bytes it held before.
void AssignScrambleKey(ScrambleKey& key, types::range_t<const std::uint8_t*> bytes);
// Zeroes a key's bytes and empties it.
void WipeScrambleKey(ScrambleKey& key) noexcept;

}  // namespace oxa::tracer
