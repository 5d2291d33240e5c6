// The storage serializer: described structures as trees of storage nodes and values
// (XML, JSON, values-free trees), built on the shared descriptor walk.
//
// Tree shape: an object's node holds "unique_id" (its serialization id, unless the call
// says otherwise) and one value per scalar field, named after the field; nested
// structures, pointers and vectors become child nodes named after the field; vector
// elements are named "0000", "0001", ... (values for scalars, child nodes for structures)
// or, for keyed vectors, by the element's key field; base structures are written inline.
#pragma once

#include <cstdint>

#include "oxa/imeta_info_provider.h"
#include "oxa/istorage.h"
#include "oxa/istorage_serializer.h"
#include "oxa/istorage_serializer2.h"
#include "oxa/istorage_serializer_factory.h"
#include "oxa/rtl/object.h"
#include "oxa/serialization/serializer_base.h"

namespace oxa::services {

class StorageErrorChain;

class StorageSerializer : public IStorageSerializer,
                          public IStorageSerializer2,
                          public SerializerBase,
                          public ObjectRootEx<ServiceLocatorProvider> {
 public:
  using interfaces = interface_list<IStorageSerializer, IStorageSerializer2>;

  // source (may be null) is asked first for descriptors, then the locator's provider
  // when useLocatorMetaInfo is set.
  StorageSerializer(IServiceLocator* locator, IMetaInfoProvider* source, bool useLocatorMetaInfo);
  // As the module serves it: no source of its own, the locator's provider.
  explicit StorageSerializer(IServiceLocator* locator) : StorageSerializer(locator, nullptr, true) {}

  // IStorageSerializer.
  result_t Serialize(IStorage* node, const void* object, const SerObjDescriptor* descriptor) override;
  result_t Serialize(const anydescrptr_t* object, IStorage* node) override;
  result_t Deserialize(IStorage* node, void** object, const SerObjDescriptor** descriptor) override;
  result_t Deserialize(anydescrptr_t* object, IStorage* node) override;

  // IStorageSerializer2.
  result_t Serialize(const anydescrptr_t* object, IStorage* node, std::uint32_t flags, IObject** errorInfo) override;
  result_t Deserialize(anydescrptr_t* object, IStorage* node, std::uint32_t flags, IObject** errorInfo) override;

  // The form's primitives.
  result_t WriteValue(SerializationContext& ctx, const char* name, std::uint32_t code, types::variant_t* value,
                      const SerFieldDescriptor* field) override;
  result_t ReadValue(SerializationContext& ctx, const char* name, std::uint32_t code, types::variant_t* value,
                     const SerFieldDescriptor* field) override;
  result_t WriteNested(SerializationContext& ctx, const char* name, std::uint32_t code, const void* object,
                       const SerObjDescriptor* descriptor, int kind) override;
  result_t ReadNested(SerializationContext& ctx, const char* name, std::uint32_t code, void** object,
                      const SerObjDescriptor** descriptor, int kind) override;
  result_t WriteVector(SerializationContext& ctx, const char* name, std::uint32_t code, const void* data,
                       const SerFieldDescriptor* field) override;
  result_t ReadVector(SerializationContext& ctx, const char* name, std::uint32_t code, void* data,
                      const SerFieldDescriptor* field) override;
  result_t WriteCustom(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field) override;
  result_t ReadCustom(SerializationContext& ctx, void* data, const SerFieldDescriptor* field) override;
  result_t ReportError(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                       const SerFieldDescriptor* field, result_t result) override;

  // The state of one nesting level: the node that holds its values and children.
  struct Level {
    IStorage* node = nullptr;
    StorageErrorChain* errors = nullptr;
    // Cleared while an element of a keyed vector is processed: its key field is carried
    // by the element node's name and not written as a value.
    bool named = true;
  };

 private:
  result_t Write(const void* object, const SerObjDescriptor* descriptor, IStorage* node, std::uint32_t flags,
                 StorageErrorChain* errors);
  result_t Read(void** object, const SerObjDescriptor** descriptor, IStorage* node, std::uint32_t flags,
                StorageErrorChain* errors);
  // An object written into / read from node as a child level of ctx.
  result_t WriteObjectInto(SerializationContext& ctx, IStorage* node, const void* object,
                           const SerObjDescriptor* descriptor, bool named);
  // declared: the serialization id that the field declares (1: any described type).
  result_t ReadObjectFrom(SerializationContext& ctx, IStorage* node, void** object,
                          const SerObjDescriptor** descriptor, int kind, bool named, std::uint32_t declared);
  result_t ReadHolder(SerializationContext& ctx, IStorage* node, anydescrptr_holder_t* holder, std::uint32_t code);
};

class StorageSerializerFactory : public IStorageSerializerFactory, public ObjectRootEx<ServiceLocatorProvider> {
 public:
  using interfaces = interface_list<IStorageSerializerFactory>;

  explicit StorageSerializerFactory(IServiceLocator* locator) : ObjectRootEx(locator) {}

  result_t CreateStorageSerializer(IMetaInfoProvider* source, std::uint32_t useLocatorProvider,
                                   IStorageSerializer2** out) override;
};

}  // namespace oxa::services
