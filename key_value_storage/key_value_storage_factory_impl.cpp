#include "key_value_storage_factory_impl.h"

#include "key_value_storage_impl.h"
#include "kv_trace.h"
#include "storage_files.h"
#include "oxa/rtl/exception_handling.h"

namespace data_storage {

namespace {
constexpr std::int32_t kLineCreate = 218;
constexpr std::int32_t kLineCreateInMemory = 242;
constexpr std::int32_t kLineRemove = 270;
constexpr std::int32_t kLineChangeJournal = 292;
constexpr std::int32_t kLineGetJournal = 314;
}  // namespace

oxa::objptr_t<KeyValueStorageObject> NewStorage(oxa::IServiceLocator* locator, std::int32_t line) {
  oxa::objptr_t<KeyValueStorageObject> storage;
  const oxa::result_t r = oxa::CreateObject(locator, storage);
  if (r < 0) throw oxa::CheckResultFailedException(kFactorySourceFile, line, r);
  return storage;
}

oxa::result_t KeyValueStorageFactoryImpl::CreateStorage(const oxa::string16_t& path,
                                                        IIndexedKeyValueStorage** storage) {
  try {
    Trace(GetTracer(), oxa::ITracer::kImportant, kTracePrefix, "Creating storage \"", path, "\"");
    oxa::objptr_t<KeyValueStorageObject> created = NewStorage(GetServiceLocator(), kLineCreate);
    created->Database().Open(path);
    *storage = static_cast<IIndexedKeyValueStorage*>(created.detach());
    Trace(GetTracer(), oxa::ITracer::kInfo, kTracePrefix, "Create succeeded for \"", path, "\"");
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

oxa::result_t KeyValueStorageFactoryImpl::CreateStorageInMemory(const oxa::string16_t& path,
                                                                IIndexedKeyValueStorage** storage) {
  try {
    Trace(GetTracer(), oxa::ITracer::kImportant, kTracePrefix, "Creating storage in memory based on \"", path, "\"");
    oxa::objptr_t<KeyValueStorageObject> created = NewStorage(GetServiceLocator(), kLineCreateInMemory);
    created->Database().OpenInMemory(path);
    *storage = static_cast<IIndexedKeyValueStorage*>(created.detach());
    Trace(GetTracer(), oxa::ITracer::kInfo, kTracePrefix, "Create in memory succeeded for base \"", path, "\"");
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

oxa::result_t KeyValueStorageFactoryImpl::DeleteStorage(const oxa::string16_t& path) {
  try {
    Trace(GetTracer(), oxa::ITracer::kImportant, kTracePrefix, "Deleting storage \"", path, "\"");
    return DeleteStorageFile(GetTracer(), path, kLineRemove);
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

oxa::result_t KeyValueStorageFactoryImpl::ChangeJournalMode(const oxa::string16_t& path, bool readOnly) {
  try {
    Trace(GetTracer(), oxa::ITracer::kImportant, kTracePrefix, "Changing journal mode for storage \"", path, "\"");
    oxa::objptr_t<KeyValueStorageObject> temporary = NewStorage(GetServiceLocator(), kLineChangeJournal);
    temporary->Database().SetJournalMode(path, readOnly);
    Trace(GetTracer(), oxa::ITracer::kInfo, kTracePrefix, "Journal mode has been changed for \"", path, "\"");
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

oxa::result_t KeyValueStorageFactoryImpl::GetJournalMode(const oxa::string16_t& path, bool& readOnly) {
  try {
    Trace(GetTracer(), oxa::ITracer::kImportant, kTracePrefix, "Getting journal mode for storage \"", path, "\"");
    oxa::objptr_t<KeyValueStorageObject> temporary = NewStorage(GetServiceLocator(), kLineGetJournal);
    const bool mode = temporary->Database().QueryJournalMode(path);
    readOnly = mode;
    Trace(GetTracer(), oxa::ITracer::kInfo, kTracePrefix, "Current mode for \"", path, "\" is ", mode ? "" : "not ",
          "read-only");
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

}  // namespace data_storage
