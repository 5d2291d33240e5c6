// Fakes and helpers of the key-value storage tests: a locator with a counting allocator and
// a tracer that records every line with its level, a temporary folder, byte helpers and a
// runner of the stock sqlite3 command-line tool.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "data_storage/iindexed_key_value_storage.h"
#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/string.h"

namespace kv_test {

class CountingAllocator : public oxa::IAllocator, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IAllocator>;
  void* Allocate(std::uint32_t size) override {
    if (fail.load()) return nullptr;
    ++live;
    return std::malloc(size);
  }
  void* Reallocate(void* p, std::uint32_t size) override { return std::realloc(p, size); }
  void Free(void* p) override {
    if (p) --live;
    std::free(p);
  }
  std::atomic<int> live{0};
  std::atomic<bool> fail{false};
};

struct TraceLine {
  std::uint32_t level;
  std::string text;
};

// Accepts every level and keeps the lines.
class RecordingTracer : public oxa::ITracer, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::ITracer>;
  oxa::result_t CreateMessage(TraceLevel level, char** buffer, std::uint32_t size) override {
    // The level travels in a header in front of the buffer handed out.
    char* block = static_cast<char*>(*buffer ? std::realloc(*buffer - sizeof(std::uint32_t), size + 4)
                                             : std::malloc(size + 4));
    if (!*buffer) std::memcpy(block, &level, sizeof(level));
    *buffer = block + sizeof(std::uint32_t);
    return oxa::sOk;
  }
  oxa::result_t WriteMessage(char* buffer, std::int32_t length) override {
    char* block = buffer - sizeof(std::uint32_t);
    std::uint32_t level;
    std::memcpy(&level, block, sizeof(level));
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.push_back({level, length < 0 ? std::string(buffer) : std::string(buffer, length)});
    }
    std::free(block);
    return oxa::sOk;
  }
  std::vector<TraceLine> Lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }
  // Lines that contain text (at level, when given).
  int Count(const std::string& text, std::uint32_t level = 0) {
    int n = 0;
    for (const auto& line : Lines())
      if (line.text.find(text) != std::string::npos && (level == 0 || line.level == level)) ++n;
    return n;
  }
  int CountAtLevel(std::uint32_t level) {
    int n = 0;
    for (const auto& line : Lines())
      if (line.level == level) ++n;
    return n;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
  }

 private:
  std::mutex m_mutex;
  std::vector<TraceLine> m_lines;
};

// Serves the allocator, the tracer and any service the test registers under (iid, clsid).
class FakeLocator : public oxa::IServiceLocator, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IServiceLocator>;
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t clsid, void** out) override {
    if (iid == oxa::iid_of<oxa::IAllocator>) return allocator.QueryInterface(iid, out);
    if (iid == oxa::iid_of<oxa::ITracer>) return tracer.QueryInterface(iid, out);
    auto it = services.find({iid, clsid});
    if (it != services.end()) return it->second->QueryInterface(iid, out);
    *out = nullptr;
    return oxa::eNoInterface;
  }
  oxa::AutoObject<CountingAllocator> allocator;
  oxa::AutoObject<RecordingTracer> tracer;
  std::map<std::pair<oxa::iid_t, oxa::clsid_t>, oxa::IObject*> services;
};

// A fresh folder under the temporary folder, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kv_test_XXXXXX";
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() { Remove(path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }

  std::string path;

  static void Remove(const std::string& p) {
    if (p.empty()) return;
    ::chmod(p.c_str(), 0700);
    if (DIR* d = ::opendir(p.c_str())) {
      while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string child = p + "/" + e->d_name;
        struct stat st;
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          Remove(child);
        else
          ::unlink(child.c_str());
      }
      ::closedir(d);
    }
    ::rmdir(p.c_str());
  }
};

inline oxa::string16_t U16(const std::string& text) {
  oxa::string16_t out;
  for (unsigned char c : text) out.push_back(static_cast<char16_t>(c));  // ASCII paths only
  return out;
}

inline data_storage::byte_range_t Bytes(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  return {p, p + text.size()};
}

inline std::string Text(const data_storage::byte_vector_t& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Output of the sqlite3 command-line tool run on file with sql; "-separator |" between
// columns, one line per row. exitCode receives the tool's exit status when given.
inline std::string Sqlite(const std::string& file, const std::string& sql, int* exitCode = nullptr) {
  const std::string script = file + ".sql";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs(sql.c_str(), f);
    std::fclose(f);
  }
  const std::string command = "sqlite3 -batch -separator '|' '" + file + "' < '" + script + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0) out.append(buffer, n);
    const int status = ::pclose(p);
    if (exitCode) *exitCode = status;
  }
  ::unlink(script.c_str());
  return out;
}

inline bool HaveSqliteTool() { return std::system("command -v sqlite3 > /dev/null 2>&1") == 0; }

inline std::uint32_t FileMode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0xffffffffu;
  return st.st_mode & 07777;
}

}  // namespace kv_test
