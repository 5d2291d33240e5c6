// Helpers for the trace file tests: a locator that serves only the shared counting
// allocator, file reading and writing, UTF-16 paths, records and UTC calendar times.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/rtl/clock.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"
#include "oxa/tracer/trace_record.h"
#include "support/manual_clock.h"
#include "support/service_locator.h"
#include "support/temp_folder.h"

namespace oxa::test {

inline std::u16string Utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
inline string16_t Str16(const std::string& s) {
  const std::u16string u = Utf16(s);
  return string16_t(u.c_str());
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Undoes (or applies) the scrambling of a whole file: every byte XOR the repeating key.
inline std::string Xor(const std::string& bytes, const std::vector<unsigned char>& key) {
  std::string out = bytes;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

// A record whose prefix and text point into the given strings.
inline tracer::TraceRecord Record(const std::string& prefix, const std::string& text, std::uint32_t level = 700) {
  tracer::TraceRecord r;
  r.prefix = {prefix.data(), prefix.data() + prefix.size()};
  r.text = {text.data(), text.data() + text.size()};
  r.message = r.text;
  r.level = level;
  return r;
}

// Local time is UTC in these tests, so that names and header times are known.
inline void UseUtc() {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

// A calendar time (month 1 to 12) as the C library's broken-down time holds it.
inline std::tm Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// Seconds since 1970 of a UTC calendar time (month 1 to 12).
inline std::int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t = Local(year, month, day, hour, minute, second);
  return static_cast<std::int64_t>(::timegm(&t));
}

// Serves the allocator (unless told not to); nothing else, not even a tracer.
class FakeLocator : public ServiceLocator {
 public:
  FakeLocator() { serveTracer = false; }
};

}  // namespace oxa::test
