// The binary serializer: described structures as a compact byte stream (the payload of
// every remoted call and a stored format), built on the shared descriptor walk.
#pragma once

#include <cstdint>

#include "oxa/ibinary_serializer.h"
#include "oxa/ibinary_serializer2.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/rtl/object.h"
#include "oxa/serialization/serializer_base.h"
#include "binary_stream.h"

namespace oxa::services {

class BinaryErrorChain;

class BinarySerializer : public IBinarySerializer,
                         public IBinarySerializer2,
                         public SerializerBase,
                         public ObjectRootEx<ServiceLocatorProvider> {
 public:
  using interfaces = interface_list<IBinarySerializer, IBinarySerializer2>;

  // version must be 0 or 1 (else CheckFailedException).
  BinarySerializer(IServiceLocator* locator, IMetaInfoProvider* metaInfo, std::uint32_t version,
                   bool useLocatorMetaInfo);
  // As made by the module's class factory: (locator, null, 0, true).
  explicit BinarySerializer(IServiceLocator* locator) : BinarySerializer(locator, nullptr, 0, true) {}

  // IBinarySerializer
  result_t Serialize(const void* object, const SerObjDescriptor* descriptor, IAllocator* allocator, void** buffer,
                     std::uint32_t* size) override;
  result_t SerializeEx(const serobj_t* object, IAllocator* allocator, void** buffer, std::uint32_t* size,
                       std::uint32_t flags) override;
  result_t Deserialize(const void* data, std::uint32_t size, void** object,
                       const SerObjDescriptor* descriptor) override;
  result_t DeserializeEx(const types::range_t<const std::uint8_t*>* input, anydescrptr_holder_t* holder,
                         std::uint32_t* consumed, std::uint32_t flags) override;

  // IBinarySerializer2
  result_t SerializeToRange(const serobj_t* object, IAllocator* allocator, const std::uint32_t* flags,
                            types::range_t<std::uint8_t*>* buffer, IErrorInfo** errors) override;
  result_t GetSerializedSize(const serobj_t* object, const std::uint32_t* flags, std::uint32_t* size,
                             IErrorInfo** errors) override;
  result_t DeserializeFromRange(anydescrptr_holder_t* holder, std::uint32_t* flagsAndVersion,
                                types::range_t<const std::uint8_t*>* input, IErrorInfo** errors) override;

  // The form's primitives and overrides of the walk.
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
  result_t WriteStructFields(SerializationContext& ctx, const SerObjDescriptor* descriptor, const void* object,
                             int nested, std::uint32_t* count) override;
  result_t ReadStructFields(SerializationContext& ctx, const SerObjDescriptor* descriptor, void** object,
                            int nested, std::uint32_t* count) override;
  result_t EndStructRead(SerializationContext& ctx, result_t result) override;
  result_t ReportError(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                       const SerFieldDescriptor* field, result_t result) override;

  // The state of one call, shared by all its contexts.
  struct CallState {
    std::uint32_t flags = 0;
    BinaryWriteBuffer* out = nullptr;
    BinaryReadCursor* in = nullptr;
    BinaryErrorChain* errors = nullptr;
  };

 private:
  // The write call behind SerializeEx, SerializeToRange and GetSerializedSize.
  result_t Write(const serobj_t* object, BinaryWriteBuffer& out, std::uint32_t flags, BinaryErrorChain* errors);
  // The read call behind DeserializeEx and DeserializeFromRange; *streamFlags and
  // *version receive the header's values.
  result_t Read(BinaryReadCursor& in, anydescrptr_holder_t* holder, std::uint32_t flags, std::uint32_t* streamFlags,
                std::uint32_t* version, BinaryErrorChain* errors, bool* headerFailed);
};

}  // namespace oxa::services
