#include "cdimg.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "iso9660_exceptions.h"
#include "iso9660_names.h"
#include "text_case.h"

namespace iso9660 {

Cdimg::VolumeInfo::VolumeInfo() {
  root.mode = kModeDirectory;
  root.modification_time = std::time(nullptr);
}

Cdimg::Cdimg() = default;
Cdimg::~Cdimg() = default;

void Cdimg::Seek(std::uint32_t position) {
  if (Buffered()) throw IOException();
  position_ = position;
}

void Cdimg::SeekSector(std::uint32_t sector) { Seek((sector & 0x00FFFFFFu) * kSectorSize); }

void Cdimg::Read(void* buffer, std::uint32_t n) {
  if (Buffered()) throw IOException();
  if (ReadAt(position_, buffer, n) != n) throw IOException();
  position_ += n;
}

void Cdimg::ReadSectors(std::uint32_t sector, void* buffer, std::uint32_t n) {
  SeekSector(sector);
  Read(buffer, n);
}

void Cdimg::Write(const void* data, std::uint32_t n) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (Buffered()) {
    buffer_.insert(buffer_.end(), bytes, bytes + n);
  } else if (WriteAt(position_, data, n) != n) {
    throw IOException();
  }
  position_ += n;
}

void Cdimg::SetSize(std::uint32_t size) {
  if (Buffered()) throw IOException();
  SetFileSize(size);
}

void Cdimg::Flush() {
  if (Buffered()) throw IOException();
  SyncFile();
}

void Cdimg::BeginBuffered(std::uint32_t sector) {
  if (Buffered()) throw IOException();
  buffer_.clear();
  buffer_.reserve(131072);
  buffered_start_ = std::int64_t{(sector & 0x00FFFFFFu) * kSectorSize};
  position_ = static_cast<std::uint32_t>(buffered_start_);
}

void Cdimg::EndBuffered() {
  const auto start = static_cast<std::uint32_t>(buffered_start_);
  buffered_start_ = -1;
  Seek(start);
  std::vector<std::uint8_t> region;
  region.swap(buffer_);
  Write(region.data(), static_cast<std::uint32_t>(region.size()));
}

void Cdimg::WriteFill(std::uint8_t value, std::uint32_t n) {
  const std::vector<std::uint8_t> fill(n, value);
  Write(fill.data(), n);
}

void Cdimg::PadToSector() {
  if (position_ % kSectorSize != 0) WriteFill(0, kSectorSize - position_ % kSectorSize);
}

void Cdimg::WriteByte(std::uint8_t value) { Write(&value, 1); }

void Cdimg::WriteLsb(std::uint32_t value, int n) {
  std::uint8_t bytes[4];
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  Write(bytes, static_cast<std::uint32_t>(n));
}

void Cdimg::WriteMsb(std::uint32_t value, int n) {
  std::uint8_t bytes[4];
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (n - 1 - i)));
  Write(bytes, static_cast<std::uint32_t>(n));
}

void Cdimg::WriteBoth(std::uint32_t value, int n) {
  WriteLsb(value, n);
  WriteMsb(value, n);
}

void Cdimg::WriteText(const char* text, std::uint32_t width) {
  std::string field(text != nullptr ? std::string_view(text).substr(0, width) : std::string_view{});
  field.resize(width, ' ');
  Write(field.data(), width);
}

void Cdimg::WriteUpperText(const char* text, std::uint32_t width) {
  const std::string upper = UpperCaseCopy(text != nullptr ? text : "");
  WriteText(upper.c_str(), width);
}

void Cdimg::WriteUcs2Text(const char* text, std::uint32_t width) {
  const std::u16string units = Utf8ToUcs2(text != nullptr ? text : "", false);
  std::vector<std::uint8_t> field;
  field.reserve(width + 1);
  for (char16_t unit : units) {
    field.insert(field.end(), {static_cast<std::uint8_t>(unit >> 8), static_cast<std::uint8_t>(unit)});
  }
  while (field.size() < width) field.insert(field.end(), {0x00, 0x20});
  field.resize(width);
  Write(field.data(), width);
}

namespace {

bool ToUtc(std::int64_t time, std::tm* out) {
  if (time <= 0) return false;
  const std::time_t t = static_cast<std::time_t>(time);
  return ::gmtime_r(&t, out) != nullptr;
}

}  // namespace

void Cdimg::WriteRecordDate(std::int64_t time) {
  std::uint8_t bytes[7] = {};
  std::tm utc{};
  if (ToUtc(time, &utc)) {
    bytes[0] = static_cast<std::uint8_t>(utc.tm_year);
    bytes[1] = static_cast<std::uint8_t>(utc.tm_mon + 1);
    bytes[2] = static_cast<std::uint8_t>(utc.tm_mday);
    bytes[3] = static_cast<std::uint8_t>(utc.tm_hour);
    bytes[4] = static_cast<std::uint8_t>(utc.tm_min);
    bytes[5] = static_cast<std::uint8_t>(utc.tm_sec);
  }
  Write(bytes, 7);
}

void Cdimg::WriteVolumeDate(std::int64_t time) {
  char digits[80] = "0000000000000000";
  std::tm utc{};
  if (ToUtc(time, &utc)) {
    std::snprintf(digits, sizeof digits, "%.4d%.2d%.2d%.2d%.2d%.4d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec * 100);
  }
  Write(digits, 16);
  WriteByte(0);
}

}  // namespace iso9660
