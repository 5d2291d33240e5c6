// Doubles and helpers for the trace file tests: a temporary folder removed with its
// contents, a locator that serves an allocator (counting live blocks) and a tracer, file
// reading and writing, UTF-16 paths.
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

namespace oxa::test {

class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/oxa_tracefiles_XXXXXX";
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() { Remove(path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) const { return path + "/" + name; }

  // Names in the folder, sorted, "." and ".." left out.
  std::vector<std::string> Names() const { return NamesIn(path); }

  static std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string path;

 private:
  static void Remove(const std::string& p) {
    if (p.empty()) return;
    if (DIR* d = ::opendir(p.c_str())) {
      while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string child = p + "/" + e->d_name;
        struct stat st;
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
          ::chmod(child.c_str(), 0700);
          Remove(child);
        } else {
          ::unlink(child.c_str());
        }
      }
      ::closedir(d);
    }
    ::rmdir(p.c_str());
  }
};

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

// Seconds since 1970 of a UTC calendar time (month 1 to 12).
inline std::int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<std::int64_t>(::timegm(&t));
}

// A wall clock that stands where the test puts it.
class ManualClock : public datetime::ClockProvider {
 public:
  explicit ManualClock(std::int64_t seconds) : m_seconds(seconds) {}
  bool ReadWallClock(std::timespec& now) noexcept override {
    now.tv_sec = static_cast<std::time_t>(m_seconds.load());
    now.tv_nsec = 0;
    return true;
  }
  bool ReadMonotonicClock(std::timespec& now) noexcept override {
    return datetime::SystemClockProvider().ReadMonotonicClock(now);
  }
  void Set(std::int64_t seconds) { m_seconds = seconds; }
  void Advance(std::int64_t seconds) { m_seconds += seconds; }
  std::int64_t Seconds() const { return m_seconds.load(); }

 private:
  std::atomic<std::int64_t> m_seconds;
};

template <class I>
class Owned : public I {
 public:
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == 0 || iid == iid_of<I>) {
      *out = static_cast<I*>(this);
      AddRef();
      return sOk;
    }
    *out = nullptr;
    return eNoInterface;
  }
  std::atomic<int> refs{0};
};

class CountingAllocator : public Owned<IAllocator> {
 public:
  void* Allocate(std::uint32_t size) override {
    void* p = std::malloc(size ? size : 1);
    if (p) ++live;
    return p;
  }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size ? size : 1); }
  void Free(void* p) override {
    if (p) --live;
    std::free(p);
  }
  std::atomic<int> live{0};
};

// Serves the allocator (unless told not to); nothing else.
class FakeLocator : public Owned<IServiceLocator> {
 public:
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    if (iid == iid_of<IAllocator> && serveAllocator) {
      allocator.AddRef();
      *out = static_cast<IAllocator*>(&allocator);
      return sOk;
    }
    *out = nullptr;
    return eNoInterface;
  }
  CountingAllocator allocator;
  bool serveAllocator = true;
};

}  // namespace oxa::test
