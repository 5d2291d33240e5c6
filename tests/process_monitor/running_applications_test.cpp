// Reading the user's processes from a process file system: a fake tree for the malformed
// and vanishing cases, the real one for the test's own process and a child.
#include "process_monitor/src/running_applications.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace vlt::procwatch {
namespace {

// The stat line of a process whose start time (field 22) is startTime.
std::string StatLine(int pid, const std::string& comm, std::uint64_t startTime) {
  std::string line = std::to_string(pid) + " (" + comm + ") S";
  for (int field = 4; field <= 21; ++field) line += " 1";
  return line + " " + std::to_string(startTime) + " 100 200\n";
}

std::string StatusText(uid_t realUid, uid_t effectiveUid) {
  return "Name:\tx\nUid:\t" + std::to_string(realUid) + "\t" + std::to_string(effectiveUid) + "\t0\t0\n";
}

class FakeProc {
 public:
  void Add(int pid, const std::string& stat, const std::string& status, const std::string& comm,
           const std::string& exe) {
    const std::string dir = root.File(std::to_string(pid));
    ::mkdir(dir.c_str(), 0700);
    if (!stat.empty()) std::ofstream(dir + "/stat") << stat;
    if (!status.empty()) std::ofstream(dir + "/status") << status;
    if (!comm.empty()) std::ofstream(dir + "/comm") << comm;
    if (!exe.empty()) {
      EXPECT_EQ(::symlink(exe.c_str(), (dir + "/exe").c_str()), 0);
    }
  }
  oxa::test::TempFolder root;
};

TEST(RunningApplications, ReadsTheFieldsOfAFakeProcess) {
  struct Case {
    const char* what;
    std::string comm;
    std::string exe;
  };
  const Case cases[] = {
      {"plain name", "sleep", "/bin/sleep"},
      {"name with spaces and parentheses", "a) (b c", "/opt/x y/a) (b"},
      {"no executable link", "kworker", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProc proc;
    proc.Add(42, StatLine(42, c.comm, 987654321), StatusText(1000, 0), c.comm + "\n", c.exe);
    const auto app = ReadRunningApplication(proc.root.path, 42);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->pid, 42);
    EXPECT_EQ(app->uid, 1000u);  // the real user id, not the effective one
    EXPECT_EQ(app->startTime, 987654321u);
    EXPECT_EQ(app->name, c.comm);
    EXPECT_EQ(app->executablePath, c.exe);
  }
}

TEST(RunningApplications, LeavesOutWhatCannotBeRead) {
  struct Case {
    const char* what;
    std::string stat;
    std::string status;
  };
  const Case cases[] = {
      {"gone: no files", "", ""},
      {"no status", StatLine(7, "x", 5), ""},
      {"no stat", "", StatusText(1000, 1000)},
      {"stat without closing parenthesis", "7 (x S 1 1", StatusText(1000, 1000)},
      {"stat cut before the start time", "7 (x) S 1 1 1\n", StatusText(1000, 1000)},
      {"start time not a number", StatLine(7, "x", 5).replace(StatLine(7, "x", 5).find(" 5 "), 3, " z "),
       StatusText(1000, 1000)},
      {"status without Uid line", StatLine(7, "x", 5), "Name:\tx\n"},
      {"Uid not a number", StatLine(7, "x", 5), "Uid:\tabc\t1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProc proc;
    proc.Add(7, c.stat, c.status, "", "");
    EXPECT_FALSE(ReadRunningApplication(proc.root.path, 7));
    EXPECT_TRUE(ListRunningApplications(proc.root.path, 1000).empty());
  }
}

// A file that opens but cannot be read, as the stat file of a process that ended between
// open and read (the read fails): that process is left out, the others are still listed.
TEST(RunningApplications, FileThatFailsToReadLeavesOutOnlyItsProcess) {
  FakeProc proc;
  proc.Add(7, "", StatusText(1000, 1000), "", "");
  ASSERT_EQ(::mkdir(proc.root.File("7/stat").c_str(), 0700), 0);  // read gives EISDIR
  proc.Add(8, StatLine(8, "y", 5), StatusText(1000, 1000), "y\n", "");
  EXPECT_FALSE(ReadRunningApplication(proc.root.path, 7));
  const auto apps = ListRunningApplications(proc.root.path, 1000);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0]->pid, 8);
}

TEST(RunningApplications, ListsOnlyTheUsersProcessesInPidOrder) {
  FakeProc proc;
  proc.Add(300, StatLine(300, "c", 3), StatusText(1000, 1000), "c\n", "");
  proc.Add(20, StatLine(20, "a", 1), StatusText(1000, 1000), "a\n", "");
  proc.Add(100, StatLine(100, "other", 2), StatusText(0, 1000), "other\n", "");
  ::mkdir(proc.root.File("self").c_str(), 0700);  // not a process folder
  std::ofstream(proc.root.File("uptime")) << "1.0 2.0\n";

  const auto apps = ListRunningApplications(proc.root.path, 1000);
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0]->pid, 20);
  EXPECT_EQ(apps[1]->pid, 300);
  EXPECT_TRUE(ListRunningApplications(proc.root.File("missing"), 1000).empty());
}

TEST(RunningApplications, FindsItselfAndAChildInTheRealProcessFileSystem) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The child shows /bin/sleep once it has executed it.
  RunningApplicationPtr childApp;
  for (int i = 0; i < 500; ++i) {
    childApp = ReadRunningApplication(kProcRoot, child);
    if (childApp && childApp->name == "sleep") break;
    ::usleep(10000);
  }
  const auto apps = ListRunningApplications(kProcRoot, ::getuid());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  char self[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  bool foundSelf = false, foundChild = false;
  for (const auto& app : apps) {
    if (app->pid == ::getpid()) foundSelf = app->executablePath == self;
    if (app->pid == child) foundChild = app->name == "sleep" && !app->executablePath.empty();
  }
  EXPECT_TRUE(foundSelf);
  EXPECT_TRUE(foundChild);
  // Reaped: the child is gone.
  EXPECT_FALSE(ReadRunningApplication(kProcRoot, child));
}

}  // namespace
}  // namespace vlt::procwatch
