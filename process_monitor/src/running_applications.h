// The running processes of one user, read from the kernel's process file system.
//
// A RunningApplication is a snapshot of one process taken when it was read; process
// objects and enumerators keep it (shared) so that they still answer for a process that
// has ended meanwhile. Processes vanish between reads: a process that is gone, or whose
// files cannot be read, is simply left out.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vlt::procwatch {

struct RunningApplication {
  pid_t pid = 0;
  // The real user id of the process.
  uid_t uid = 0;
  // Start time in clock ticks since boot; with pid it tells a process from a later one
  // that got the same identifier.
  std::uint64_t startTime = 0;
  // The command name the kernel keeps for the process.
  std::string name;
  // The target of the process's executable link; empty when it cannot be read (kernel
  // threads, processes of other users, a process that ended).
  std::string executablePath;
};

using RunningApplicationPtr = std::shared_ptr<const RunningApplication>;

// The root of the process file system.
inline constexpr char kProcRoot[] = "/proc";

// Reads the process pid under procRoot; null when it is gone or its status cannot be read.
RunningApplicationPtr ReadRunningApplication(const std::string& procRoot, pid_t pid);

// Every readable process under procRoot whose real user id is uid, in ascending pid order.
std::vector<RunningApplicationPtr> ListRunningApplications(const std::string& procRoot, uid_t uid);

}  // namespace vlt::procwatch
