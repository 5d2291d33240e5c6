#include "process_monitor/src/running_applications.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

namespace vlt::procwatch {
namespace {

// Reads with plain calls: a process that ends between open and read makes read fail
// (ESRCH), and a file stream would throw from there.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The start time (field 22) of a stat line "pid (comm) state ppid ...". The command name
// may itself hold spaces and parentheses, so the fields are counted from the last ')'.
std::optional<std::uint64_t> StartTimeFromStat(std::string_view stat) {
  const auto close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);
  constexpr int kFieldsAfterName = 20;  // state is field 3, start time field 22
  std::string_view field;
  for (int i = 0; i < kFieldsAfterName; ++i) {
    const auto begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    const auto end = rest.find_first_of(" \n");
    field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
  return ParseNumber<std::uint64_t>(field);
}

// The real user id from the "Uid:" line of a status file.
std::optional<uid_t> RealUidFromStatus(const std::string& status) {
  std::istringstream lines(status);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("Uid:", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    std::string real;
    if (!(fields >> real)) return std::nullopt;
    return ParseNumber<uid_t>(real);
  }
  return std::nullopt;
}

std::string ReadLink(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

RunningApplicationPtr ReadRunningApplication(const std::string& procRoot, pid_t pid) {
  const std::string dir = procRoot + "/" + std::to_string(pid);
  const auto status = ReadWholeFile(dir + "/status");
  const auto stat = ReadWholeFile(dir + "/stat");
  if (!status || !stat) return nullptr;
  const auto uid = RealUidFromStatus(*status);
  const auto startTime = StartTimeFromStat(*stat);
  if (!uid || !startTime) return nullptr;

  auto app = std::make_shared<RunningApplication>();
  app->pid = pid;
  app->uid = *uid;
  app->startTime = *startTime;
  if (auto comm = ReadWholeFile(dir + "/comm")) {
    if (!comm->empty() && comm->back() == '\n') comm->pop_back();
    app->name = std::move(*comm);
  }
  app->executablePath = ReadLink(dir + "/exe");
  return app;
}

std::vector<RunningApplicationPtr> ListRunningApplications(const std::string& procRoot, uid_t uid) {
  std::vector<RunningApplicationPtr> apps;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(procRoot.c_str()), ::closedir);
  if (!dir) return apps;
  while (const dirent* entry = ::readdir(dir.get())) {
    const auto pid = ParseNumber<pid_t>(entry->d_name);
    if (!pid || *pid <= 0) continue;
    auto app = ReadRunningApplication(procRoot, *pid);
    if (app && app->uid == uid) apps.push_back(std::move(app));
  }
  std::sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) { return a->pid < b->pid; });
  return apps;
}

}  // namespace vlt::procwatch
