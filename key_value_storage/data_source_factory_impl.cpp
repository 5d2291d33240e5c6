#include "data_source_factory_impl.h"

#include "data_storage/ikey_value_storage_factory.h"
#include "data_storage/iindexed_key_value_storage_factory.h"
#include "kv_trace.h"
#include "oxa/rtl/exception_handling.h"

namespace data_storage::indexed_key_value {

namespace {

constexpr const char* kFactoryFile = "key_value_storage/source/key_value_storage/key_value_data_source_factory";
constexpr const char* kSourceFile = "key_value_storage/source/key_value_storage/key_value_data_source";

void Check(oxa::result_t r, std::int32_t line) {
  if (oxa::Failed(r)) throw oxa::CheckResultFailedException(kSourceFile, line, r);
}

}  // namespace

oxa::result_t DataSourceFactoryImpl::CreateDataSource(const char16_t* name, std::uint32_t flags,
                                                      IDataSource** source) {
  try {
    const oxa::string16_t text(name ? name : u"");
    Trace(GetTracer(), oxa::ITracer::kImportant, kTracePrefix, "Creating data source \"", text, "\"");
    oxa::objptr_t<oxa::Object<DataSourceImpl, oxa::LocatorObjectFactory>> created;
    const oxa::result_t r = oxa::CreateObject(GetServiceLocator(), created);
    if (oxa::Failed(r)) throw oxa::CheckResultFailedException(kFactoryFile, 23, r);
    created->Init(text.c_str(), flags);
    *source = static_cast<IDataSource*>(created.detach());
    Trace(GetTracer(), oxa::ITracer::kInfo, kTracePrefix, "Create data source succeeded for \"", text, "\"");
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

void DataSourceImpl::Init(const char16_t* name, std::uint32_t flags) {
  m_name = name;
  m_flags = flags;
}

oxa::result_t DataSourceImpl::CreateStorage(IIndexedKeyValueStorage** storage) {
  try {
    Trace(GetTracer(), oxa::ITracer::kImportant, kTracePrefix, "Creating storage for data source \"", m_name, "\"");
    IIndexedKeyValueStorage* created = nullptr;
    if (m_flags & kDataSourceInMemory) {
      oxa::objptr_t<IKeyValueStorageFactory> factory;
      Check(GetServiceLocator()->GetInterface(oxa::iid_of<IKeyValueStorageFactory>, 0, factory.receive()), 33);
      Check(factory->CreateStorageInMemory(m_name, &created), 34);
    } else if (m_flags & kDataSourceProtected) {
      // The protected factory works on storage names under its own root; the locator
      // gives it under the factory's class id.
      oxa::objptr_t<IIndexedKeyValueStorageFactory> factory;
      Check(GetServiceLocator()->GetInterface(oxa::iid_of<IIndexedKeyValueStorageFactory>,
                                              kClsidProtectedKeyValueStorageFactoryWithSettings, factory.receive()),
            39);
      Check(factory->CreateStorage(m_name, &created), 40);
    } else {
      oxa::objptr_t<IKeyValueStorageFactory> factory;
      Check(GetServiceLocator()->GetInterface(oxa::iid_of<IKeyValueStorageFactory>, 0, factory.receive()), 45);
      Check(factory->CreateStorage(m_name, &created), 46);
    }
    *storage = created;
    Trace(GetTracer(), oxa::ITracer::kInfo, kTracePrefix, "Create storage succeeded for \"", m_name, "\"");
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
  }
}

}  // namespace data_storage::indexed_key_value
