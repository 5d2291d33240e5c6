// Named, described objects kept as child nodes of one storage node.
#pragma once

#include <cstdint>
#include <mutex>

#include "oxa/iserializable_data_storage.h"
#include "oxa/iserializable_data_storage_enumerator.h"
#include "oxa/iserializable_data_storage_factory.h"
#include "oxa/istorage.h"
#include "oxa/istorage_serializer.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"

namespace oxa {

// The UTF-8 node name of an object name: each UTF-16 unit alone in one to three bytes.
string8_t DataStorageNodeName(const string16_t& name);
// The object name of a UTF-8 node name; 0x80000046 for bytes that do not decode.
result_t DataStorageObjectName(const char* nodeName, std::uint32_t length, string16_t* name);

class SerializableDataStorage : public ISerializableDataStorage,
                                public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<ISerializableDataStorage>;
  using creation_policy = LocatorObjectFactory;

  explicit SerializableDataStorage(IServiceLocator* locator) : ObjectRootEx<AllocatorTracerLocatorStrategy>(locator) {}

  // Takes a reference to node and fetches the storage serializer from the locator.
  result_t Bind(IStorage* node);

  result_t LoadObject(const string16_t& name, anydescrptr_t* object) override;
  result_t SaveObject(const string16_t& name, const anydescrptr_t* object) override;
  result_t RemoveObject(const string16_t& name) override;
  result_t HasObject(const string16_t& name) override;
  result_t CreateEnumerator(ISerializableDataStorageEnumerator** enumerator) override;
  result_t RemoveAll() override;

 private:
  result_t DoSaveObject(const char* name, const anydescrptr_t* object);
  // After a failed write into a second node of the same name: puts the old object back
  // as the only node of that name.
  result_t RestoreOld(const char* name);

  objptr_t<IStorageSerializer> serializer_;
  objptr_t<IStorage> storage_;
  std::recursive_mutex mutex_;
};

class SerializableDataStorageEnum : public ISerializableDataStorageEnumerator,
                                    public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<ISerializableDataStorageEnumerator>;
  using creation_policy = LocatorObjectFactory;

  SerializableDataStorageEnum(IServiceLocator* locator, IStorageSerializer* serializer, IStorage* storage,
                              std::recursive_mutex* mutex)
      : ObjectRootEx<AllocatorTracerLocatorStrategy>(locator),
        serializer_(serializer),
        storage_(storage),
        mutex_(mutex) {}

  result_t Reset() override;
  result_t MoveNext() override;
  result_t GetCurrentName(string16_t* name) override;
  result_t LoadCurrent(string16_t* name, anydescrptr_t* object) override;

 private:
  objptr_t<IStorageSerializer> serializer_;
  objptr_t<IStorage> storage_;
  std::int32_t index_ = -1;
  std::recursive_mutex* mutex_;
};

class SerializableDataStorageFactory : public ISerializableDataStorageFactory,
                                       public ObjectRootEx<AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = interface_list<ISerializableDataStorageFactory>;
  using creation_policy = LocatorObjectFactory;

  explicit SerializableDataStorageFactory(IServiceLocator* locator)
      : ObjectRootEx<AllocatorTracerLocatorStrategy>(locator) {}

  result_t CreateDataStorage(IStorage* node, ISerializableDataStorage** storage) override;
};

}  // namespace oxa
