#include "json_input.h"

#include <cstring>

namespace oxa::services {

namespace {
bool InSet(char c, const char* set, std::uint32_t setLength) noexcept {
  return std::memchr(set, c, setLength) != nullptr;
}
}  // namespace

// --- memory ----------------------------------------------------------------------------

result_t JsonInputRange::Get(char* c) {
  if (*current_ == end_) return eInvalidState;
  *c = *(*current_)++;
  return sOk;
}

result_t JsonInputRange::Peek(char* c) {
  if (*current_ == end_) return eInvalidState;
  *c = **current_;
  return sOk;
}

result_t JsonInputRange::Skip(const char* set, std::uint32_t setLength) {
  while (*current_ != end_ && InSet(**current_, set, setLength)) ++*current_;
  return sOk;
}

result_t JsonInputRange::ReadUntil(string8_t* text, bool includeDelimiter, const char* set,
                                   std::uint32_t setLength) {
  const char* p = *current_;
  const char* start = p;
  for (; p != end_; ++p) {
    const char c = *p;
    const bool delimiter = InSet(c, set, setLength) && !(c == '"' && escaped_);
    if (delimiter) {
      escaped_ = false;
      text->append(start, static_cast<std::uint32_t>(p - start));
      if (includeDelimiter) {
        text->push_back(c);
        ++p;
      }
      *current_ = p;
      return sOk;
    }
    // A backslash pairs with an unpaired one before it; anything else ends the escape.
    escaped_ = c == '\\' ? !escaped_ : false;
  }
  text->append(start, static_cast<std::uint32_t>(p - start));
  *current_ = p;
  return sFalse;
}

result_t JsonInputRange::Match(const char* chars, std::uint32_t count) {
  if (static_cast<std::size_t>(end_ - *current_) < count || std::memcmp(*current_, chars, count) != 0)
    return eNotFound;
  *current_ += count;
  return sOk;
}

// --- IO --------------------------------------------------------------------------------

result_t JsonInputIO::Refill() {
  if (current_ != end_) return sOk;
  std::uint32_t read = 0;
  const result_t r = io_->Read(buffer_, kBufferSize, &read);
  if (r < 0) return r;
  if (read > kBufferSize) return eUnexpected;
  current_ = buffer_;
  end_ = buffer_ + read;
  range_.SetEnd(end_);
  return read == 0 ? sFalse : sOk;
}

result_t JsonInputIO::Get(char* c) {
  const result_t r = Refill();
  if (r < 0) return r;
  if (r == sFalse) return eInvalidState;
  return range_.Get(c);
}

result_t JsonInputIO::Peek(char* c) {
  const result_t r = Refill();
  if (r < 0) return r;
  if (r == sFalse) return eInvalidState;
  return range_.Peek(c);
}

result_t JsonInputIO::Skip(const char* set, std::uint32_t setLength) {
  for (;;) {
    const result_t r = Refill();
    if (r < 0) return r;
    if (r == sFalse) return sOk;
    range_.Skip(set, setLength);
    if (current_ != end_) return sOk;
  }
}

result_t JsonInputIO::ReadUntil(string8_t* text, bool includeDelimiter, const char* set, std::uint32_t setLength) {
  for (;;) {
    const result_t r = Refill();
    if (r < 0) return r;
    if (r == sFalse) return sFalse;
    if (range_.ReadUntil(text, includeDelimiter, set, setLength) == sOk) return sOk;
  }
}

result_t JsonInputIO::Match(const char* chars, std::uint32_t count) {
  const result_t r = Refill();
  if (r < 0) return r;
  if (r == sFalse) return eUnexpected;
  return range_.Match(chars, count);
}

}  // namespace oxa::services
