#include "storage_files.h"

#include <errno.h>
#include <sys/stat.h>

#include <string>

#include "kv_trace.h"
#include "oxa/filesystem/filesystem.h"
#include "oxa/posix/filesystem.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/posix_result.h"

namespace data_storage {

namespace {
constexpr std::int32_t kLineRemoveWal = 43;
constexpr std::int32_t kLineRemoveShm = 49;

bool IsAbsent(oxa::result_t r) noexcept { return r == oxa::eFileNotFound || r == oxa::ePathNotFound; }

void RemoveCompanion(const oxa::string16_t& path, const char16_t* suffix, std::int32_t line) {
  oxa::string16_t companion(path);
  companion.append(suffix);
  const oxa::result_t r = oxa::filesystem::RemoveFile(companion);
  if (oxa::Failed(r) && !IsAbsent(r)) throw oxa::CheckResultFailedException(kFactorySourceFile, line, r);
}
}  // namespace

oxa::string16_t StoragePath(const oxa::string16_t& root, const oxa::string16_t& name) {
  oxa::string16_t path(root);
  if (!path.empty() && path[path.size() - 1] != u'/') path.push_back(u'/');
  path.append(name);
  path.append(kStorageExtension);
  return path;
}

oxa::result_t CreateDirectories(const oxa::string16_t& path) noexcept {
  try {
    struct stat st;
    oxa::result_t r = oxa::posix::filesystem::LStat(path, &st);
    if (r == 0) return oxa::sOk;
    if (!IsAbsent(r)) return r;
    oxa::string16_t trimmed(path);
    if (!trimmed.empty() && trimmed[trimmed.size() - 1] == u'/') trimmed.resize(trimmed.size() - 1);
    std::uint32_t slash = trimmed.size();
    while (slash > 0 && trimmed[slash - 1] != u'/') --slash;
    if (slash > 0) {
      // The parent is the text before the last "/" ("/" itself when that is the first).
      const oxa::string16_t parent(trimmed.data(), slash == 1 ? 1 : slash - 1);
      r = CreateDirectories(parent);
      if (oxa::Failed(r)) return r;
    }
    std::string utf8;
    r = oxa::posix::filesystem::ToUtf8Path(path.c_str(), utf8);
    if (oxa::Failed(r)) return r;
    if (::mkdir(utf8.c_str(), 0700) == 0) return oxa::sOk;
    const int error = errno;
    // A folder made meanwhile by another process is what was wanted.
    if (error == EEXIST && oxa::posix::filesystem::LStat(path, &st) == 0) return oxa::sOk;
    return oxa::posix::ResultFromErrno(error);
  } catch (...) {
    return oxa::eOutOfMemory;
  }
}

oxa::result_t DeleteStorageFile(oxa::ITracer* tracer, const oxa::string16_t& path, std::int32_t removeLine) {
  const oxa::result_t r = oxa::filesystem::RemoveFile(path);
  if (IsAbsent(r)) {
    Trace(tracer, oxa::ITracer::kInfo, kTracePrefix, "Delete failed for \"", path, "\", not found");
    return oxa::eNotFound;
  }
  if (oxa::Failed(r)) throw oxa::CheckResultFailedException(kFactorySourceFile, removeLine, r);
  RemoveCompanion(path, u"-wal", kLineRemoveWal);
  RemoveCompanion(path, u"-shm", kLineRemoveShm);
  Trace(tracer, oxa::ITracer::kInfo, kTracePrefix, "Delete succeeded for \"", path, "\"");
  return oxa::sOk;
}

}  // namespace data_storage
