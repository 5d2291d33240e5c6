#include "key_value_storage_factory_with_settings.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "key_value_storage_impl.h"
#include "kv_trace.h"
#include "storage_files.h"
#include "oxa/posix/filesystem.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/posix_result.h"
#include "oxa/system/sync/lock_traits.h"

namespace data_storage {

namespace {

constexpr std::int32_t kLineCreate = 117;
constexpr std::int32_t kLineRemove = 147;
constexpr std::int32_t kLineCreateRoot = 195;
constexpr std::int32_t kLineProtectedCreate = 341;
constexpr std::int32_t kLineRootUtf8 = 441;
constexpr std::int32_t kLineChown = 442;
constexpr std::int32_t kLineChmod = 443;
constexpr std::int32_t kLineName = 180;

// True when the name has a ".." component, which would lead out of the storages root.
bool LeavesRoot(const oxa::string16_t& name) noexcept {
  std::uint32_t start = 0;
  for (std::uint32_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == u'/') {
      if (i - start == 2 && name[start] == u'.' && name[start + 1] == u'.') return true;
      start = i + 1;
    }
  }
  return false;
}

// A failed protection call of the root, with the call's errno.
class SystemErrorWithLastError : public oxa::ExceptionBase<SystemErrorWithLastError, oxa::SystemException> {
 public:
  static constexpr const char* kClassName = "SystemErrorWithLastError";

  SystemErrorWithLastError(const char* file, std::int32_t line, int lastError)
      : ExceptionBase(file, line, oxa::posix::ResultFromErrno(lastError)), m_lastError(lastError) {}

  oxa::string16_t Text() const override {
    oxa::string16_t text = SystemException::Text();
    text.append(u" (sys error: ");
    for (char c : std::to_string(m_lastError)) text.push_back(static_cast<char16_t>(c));
    text.push_back(u')');
    return text;
  }
  int LastError() const noexcept { return m_lastError; }

 private:
  int m_lastError;
};

}  // namespace

oxa::result_t KeyValueStorageFactoryWithSettings::StoreSettings(const char* what,
                                                                const IndexedKeyValueStorageFactorySettings& settings) {
  try {
    Trace(GetTracer(), oxa::ITracer::kDebug, kTracePrefix, what, ": ", settings.storagesRootPath);
    oxa::sync::ScopedLock lock(m_mutex.native());
    m_settings.storagesRootPath = settings.storagesRootPath;
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

oxa::result_t KeyValueStorageFactoryWithSettings::Construct(const IndexedKeyValueStorageFactorySettings& settings) {
  return StoreSettings("Construct", settings);
}

oxa::result_t KeyValueStorageFactoryWithSettings::SetSettings(const IndexedKeyValueStorageFactorySettings& settings) {
  return StoreSettings("SetSettings", settings);
}

oxa::result_t KeyValueStorageFactoryWithSettings::GetSettings(IndexedKeyValueStorageFactorySettings& settings) {
  try {
    oxa::sync::ScopedLock lock(m_mutex.native());
    settings.storagesRootPath = m_settings.storagesRootPath;
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

oxa::string16_t KeyValueStorageFactoryWithSettings::BuildStoragePath(const oxa::string16_t& name, bool createRoot) {
  oxa::string16_t root;
  {
    oxa::sync::ScopedLock lock(m_mutex.native());
    root = m_settings.storagesRootPath;
    // A storage lives inside the root (the working folder when the root is empty),
    // whatever name a caller passes on.
    if (LeavesRoot(name) || (root.empty() && !name.empty() && name[0] == u'/'))
      throw oxa::InvalidArgumentException(kFactorySourceFile, kLineName, oxa::eInvalidArgument,
                                          u"Storage name leads out of the storages root");
    if (createRoot && !root.empty()) {
      struct stat st;
      const oxa::result_t found = oxa::posix::filesystem::LStat(root, &st);
      if (found == oxa::eFileNotFound || found == oxa::ePathNotFound) {
        const oxa::result_t made = CreateDirectories(root);
        if (oxa::Failed(made)) throw oxa::CheckResultFailedException(kFactorySourceFile, kLineCreateRoot, made, root);
      }
    }
  }
  return StoragePath(root, name);
}

void KeyValueStorageFactoryWithSettings::ProtectStoragesRoot() {
  oxa::sync::ScopedLock lock(m_mutex.native());
  std::string root;
  const oxa::result_t converted = oxa::posix::filesystem::ToUtf8Path(m_settings.storagesRootPath.c_str(), root);
  if (oxa::Failed(converted)) throw oxa::CheckResultFailedException(kFactorySourceFile, kLineRootUtf8, converted);
  if (::chown(root.c_str(), ::getuid(), ::getgid()) != 0)
    throw SystemErrorWithLastError(kFactorySourceFile, kLineChown, errno);
  if (::chmod(root.c_str(), 0700) != 0) throw SystemErrorWithLastError(kFactorySourceFile, kLineChmod, errno);
}

oxa::result_t KeyValueStorageFactoryWithSettings::CreateNamedStorage(const oxa::string16_t& name,
                                                                     IIndexedKeyValueStorage** storage, bool protect,
                                                                     std::int32_t creationLine) {
  try {
    Trace(GetTracer(), oxa::ITracer::kImportant, kTracePrefix, "Creating storage \"", name, "\"");
    oxa::objptr_t<KeyValueStorageObject> created = NewStorage(GetServiceLocator(), creationLine);
    const oxa::string16_t path = BuildStoragePath(name, true);
    if (protect) ProtectStoragesRoot();
    created->Database().Open(path);
    *storage = static_cast<IIndexedKeyValueStorage*>(created.detach());
    Trace(GetTracer(), oxa::ITracer::kInfo, kTracePrefix, "Create succeeded for \"", path, "\"");
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

oxa::result_t KeyValueStorageFactoryWithSettings::CreateStorage(const oxa::string16_t& name,
                                                                IIndexedKeyValueStorage** storage) {
  return CreateNamedStorage(name, storage, false, kLineCreate);
}

oxa::result_t KeyValueStorageFactoryWithSettings::DeleteStorage(const oxa::string16_t& name) {
  try {
    Trace(GetTracer(), oxa::ITracer::kImportant, kTracePrefix, "Deleting storage \"", name, "\"");
    return DeleteStorageFile(GetTracer(), BuildStoragePath(name, false), kLineRemove);
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

oxa::result_t ProtectedKeyValueStorageFactoryWithSettings::CreateStorage(const oxa::string16_t& name,
                                                                         IIndexedKeyValueStorage** storage) {
  return CreateNamedStorage(name, storage, true, kLineProtectedCreate);
}

}  // namespace data_storage
