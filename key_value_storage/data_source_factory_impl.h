// Makes data sources: a name and a kind (plain, in-memory, protected) that open a
// key-value store through the storage factory of that kind on request.
#pragma once

#include "data_storage/indexed_key_value/idata_source.h"
#include "data_storage/indexed_key_value/idata_source_factory.h"
#include "oxa/rtl/object.h"

namespace data_storage::indexed_key_value {

class DataSourceFactoryImpl : public IDataSourceFactory,
                              public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IDataSourceFactory>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit DataSourceFactoryImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

  oxa::result_t CreateDataSource(const char16_t* name, std::uint32_t flags, IDataSource** source) override;
};

class DataSourceImpl : public IDataSource, public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IDataSource>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit DataSourceImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

  void Init(const char16_t* name, std::uint32_t flags);
  oxa::result_t CreateStorage(IIndexedKeyValueStorage** storage) override;

 private:
  oxa::string16_t m_name;
  std::uint32_t m_flags = 0;
};

}  // namespace data_storage::indexed_key_value
