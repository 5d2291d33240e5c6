// Helpers of the key-value storage tests: the shared test locator with services by class
// id, counts of traced lines, byte helpers and a runner of the stock sqlite3 command-line
// tool.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "data_storage/iindexed_key_value_storage.h"
#include "oxa/rtl/string.h"
#include "support/service_locator.h"
#include "support/temp_folder.h"

namespace kv_test {

// The shared test locator (counting allocator, recording tracer) that also serves the
// services a test registers under (interface id, class id).
class FakeLocator : public oxa::test::ServiceLocator {
 public:
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t clsid, void** out) override {
    auto it = servicesByClass.find({iid, clsid});
    if (it != servicesByClass.end()) return it->second->QueryInterface(iid, out);
    return ServiceLocator::GetInterface(iid, clsid, out);
  }
  // Not referenced: the test keeps them alive.
  std::map<std::pair<oxa::iid_t, oxa::clsid_t>, oxa::IObject*> servicesByClass;
};

using oxa::test::TempFolder;

// Lines of tracer that contain text (at level, when given).
inline int Count(oxa::test::RecordingTracer& tracer, const std::string& text, std::uint32_t level = 0) {
  std::lock_guard<std::mutex> lock(tracer.mutex);
  int n = 0;
  for (std::size_t i = 0; i < tracer.lines.size(); ++i)
    if (tracer.lines[i].find(text) != std::string::npos && (level == 0 || tracer.lineLevels[i] == level)) ++n;
  return n;
}

// Lines of tracer written at level.
inline int CountAtLevel(oxa::test::RecordingTracer& tracer, std::uint32_t level) {
  std::lock_guard<std::mutex> lock(tracer.mutex);
  return static_cast<int>(std::count(tracer.lineLevels.begin(), tracer.lineLevels.end(), level));
}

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
