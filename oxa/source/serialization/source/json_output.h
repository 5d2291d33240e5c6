// Text targets of the JSON writer: a narrow framework string or a UTF-16 one.
//
// Each operation returns how many units it wrote; the writer clears `ok` when it gets
// fewer than it asked for, and a document whose output stopped is reported as
// 0x80000041. A byte of the narrow text that cannot become UTF-16 (or a unit that cannot
// become one byte) stops the output.
#pragma once

#include <cstdint>

#include "oxa/rtl/string.h"

namespace oxa::services {

class IJsonOutput {
 public:
  virtual ~IJsonOutput() = default;

  virtual std::uint32_t PutChar(char c) = 0;
  virtual std::uint32_t PutChar16(char16_t unit) = 0;
  virtual std::uint32_t PutChars(std::uint32_t count, char c) = 0;
  virtual std::uint32_t PutChars16(std::uint32_t count, char16_t unit) = 0;
  virtual std::uint32_t Write(const char* bytes, std::uint32_t count) = 0;
  virtual std::uint32_t Write16(const char16_t* units, std::uint32_t count) = 0;
  // Ends the text: false when the output holds an unfinished character.
  virtual bool Finish() { return true; }

  // Cleared by any write that did not complete.
  bool ok = true;
};

template <class String>
class JsonOutput;

// Into a narrow string: bytes are appended as they are.
template <>
class JsonOutput<string8_t> final : public IJsonOutput {
 public:
  explicit JsonOutput(string8_t* target) noexcept : target_(target) {}

  std::uint32_t PutChar(char c) override { return Write(&c, 1); }
  std::uint32_t PutChar16(char16_t unit) override { return PutChars16(1, unit); }
  std::uint32_t PutChars(std::uint32_t count, char c) override {
    if (count == 0) return 0;
    try {
      target_->append(count, c);
      return count;
    } catch (...) {
      return 0;
    }
  }
  // Only units that are one byte in UTF-8 (ASCII) convert.
  std::uint32_t PutChars16(std::uint32_t count, char16_t unit) override {
    if (count == 0 || unit >= 0x80) return 0;
    return PutChars(count, static_cast<char>(unit));
  }
  std::uint32_t Write(const char* bytes, std::uint32_t count) override {
    if (count == 0) return 0;
    try {
      target_->append(bytes, count);
      return count;
    } catch (...) {
      return 0;
    }
  }
  std::uint32_t Write16(const char16_t* units, std::uint32_t count) override {
    std::uint32_t done = 0;
    while (done < count && PutChars16(1, units[done]) == 1) ++done;
    return done;
  }

 private:
  string8_t* target_;
};

// Into a UTF-16 string: the UTF-8 bytes are decoded as a whole (a character split over
// several calls is completed by the later bytes), so the text does not depend on the
// process locale. A byte that cannot continue a valid sequence stops the output.
template <>
class JsonOutput<string16_t> final : public IJsonOutput {
 public:
  explicit JsonOutput(string16_t* target) noexcept : target_(target) {}

  std::uint32_t PutChar(char c) override;
  std::uint32_t PutChar16(char16_t unit) override { return PutChars16(1, unit); }
  std::uint32_t PutChars(std::uint32_t count, char c) override {
    if (count == 0) return 0;
    if (static_cast<unsigned char>(c) >= 0x80) return 0;
    return PutChars16(count, static_cast<char16_t>(c));
  }
  std::uint32_t PutChars16(std::uint32_t count, char16_t unit) override {
    if (count == 0) return 0;
    try {
      target_->append(count, unit);
      return count;
    } catch (...) {
      return 0;
    }
  }
  std::uint32_t Write(const char* bytes, std::uint32_t count) override {
    std::uint32_t done = 0;
    while (done < count && PutChar(bytes[done]) == 1) ++done;
    return done;
  }
  std::uint32_t Write16(const char16_t* units, std::uint32_t count) override {
    if (count == 0) return 0;
    try {
      target_->append(units, count);
      return count;
    } catch (...) {
      return 0;
    }
  }
  bool Finish() override { return pendingLength_ == 0; }

 private:
  string16_t* target_;
  char pending_[4] = {};
  std::uint32_t pendingLength_ = 0;
};

}  // namespace oxa::services
