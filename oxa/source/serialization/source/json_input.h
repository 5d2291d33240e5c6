// Character sources of the JSON reader: a range of memory, or an IO object read in
// blocks of 512 bytes.
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace oxa::services {

class IJsonInput {
 public:
  virtual ~IJsonInput() = default;

  // The next character, taken; 0x8000006a at the end of input.
  virtual result_t Get(char* c) = 0;
  // The next character, not taken; 0x8000006a at the end of input.
  virtual result_t Peek(char* c) = 0;
  // Takes characters while they belong to the set.
  virtual result_t Skip(const char* set, std::uint32_t setLength) = 0;
  // Appends characters to text up to the first character of the set; a double quote
  // right after an unpaired backslash is no delimiter. The delimiter is appended and
  // taken only with includeDelimiter. Returns 0 when a delimiter was found, 1 when the
  // input ran out first.
  virtual result_t ReadUntil(string8_t* text, bool includeDelimiter, const char* set, std::uint32_t setLength) = 0;
  // Takes the next count characters when they equal chars (0), else 0x8000004c.
  virtual result_t Match(const char* chars, std::uint32_t count) = 0;
};

// Over the caller's memory; the range is advanced in place.
class JsonInputRange final : public IJsonInput {
 public:
  JsonInputRange(const char** current, const char* end) noexcept : current_(current), end_(end) {}

  void SetEnd(const char* end) noexcept { end_ = end; }
  bool AtEnd() const noexcept { return *current_ == end_; }

  result_t Get(char* c) override;
  result_t Peek(char* c) override;
  result_t Skip(const char* set, std::uint32_t setLength) override;
  result_t ReadUntil(string8_t* text, bool includeDelimiter, const char* set, std::uint32_t setLength) override;
  result_t Match(const char* chars, std::uint32_t count) override;

 private:
  const char** current_;
  const char* end_;
  // True while the last character taken by ReadUntil was an unpaired backslash.
  bool escaped_ = false;
};

// Over an IO object from its current position; the backslash state survives refills.
class JsonInputIO final : public IJsonInput {
 public:
  static constexpr std::uint32_t kBufferSize = 512;

  explicit JsonInputIO(IIO* io) noexcept : io_(io), range_(&current_, buffer_) {}

  result_t Get(char* c) override;
  result_t Peek(char* c) override;
  result_t Skip(const char* set, std::uint32_t setLength) override;
  result_t ReadUntil(string8_t* text, bool includeDelimiter, const char* set, std::uint32_t setLength) override;
  result_t Match(const char* chars, std::uint32_t count) override;

 private:
  // Reads the next block when the buffer is used up: 0 with data, 1 at the end of input,
  // or the IO's failure.
  result_t Refill();

  objptr_t<IIO> io_;
  char buffer_[kBufferSize];
  const char* current_ = buffer_;
  const char* end_ = buffer_;
  JsonInputRange range_;
};

}  // namespace oxa::services
