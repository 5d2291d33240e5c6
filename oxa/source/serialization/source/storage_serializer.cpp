#include "storage_serializer.h"

#include <cstdio>
#include <string>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/text_conversion.h"
#include "oxa/serialization/field_serializer.h"
#include "storage_serializer_error.h"

namespace oxa::services {
namespace {

constexpr const char* kFile = "oxa/source/serialization/source/storage_serializer";
constexpr const char* kUniqueId = "unique_id";
constexpr std::uint32_t kNoUniqueIdFlag = 0x1;
constexpr std::uint32_t kStrictFlag = 0x2;
constexpr const char* kExceptionText = "StorageSerializer: ";

StorageSerializer::Level& LevelOf(SerializationContext& ctx) noexcept {
  return *static_cast<StorageSerializer::Level*>(ctx.formState);
}

// "0000", "0001", ...: the names of vector elements.
struct ElementName {
  explicit ElementName(std::uint32_t index) noexcept { std::snprintf(text, sizeof text, "%04u", index); }
  char text[16];
};

bool IsMissing(result_t r) noexcept { return r == eFileNotFound || r == ePathNotFound || r == eNotFound; }

[[noreturn]] void CheckFailed(std::int32_t line) { throw CheckFailedException(kFile, line); }

// The node name of a keyed vector element: its UTF-16 key in the multibyte encoding.
bool KeyName(const void* element, const SerFieldDescriptor* key, std::string& name) {
  if (key->type != sertype::kString16) return false;
  const string16_t& text = *reinterpret_cast<const string16_t*>(static_cast<const std::uint8_t*>(element) + key->offset);
  return Succeeded(text::Convert(text, name));
}

}  // namespace

StorageSerializer::StorageSerializer(IServiceLocator* locator, IMetaInfoProvider* source, bool useLocatorMetaInfo)
    : SerializerBase(locator, source, useLocatorMetaInfo), ObjectRootEx(locator) {}

// --- entry points ----------------------------------------------------------------------

result_t StorageSerializer::Write(const void* object, const SerObjDescriptor* descriptor, IStorage* node,
                                  std::uint32_t flags, StorageErrorChain* errors) {
  Level level{node, errors, true};
  SerializationContext ctx;
  ctx.formState = &level;
  ctx.errors = errors;
  ctx.noUniqueId = (flags & kNoUniqueIdFlag) != 0;
  BeginWrite(ctx);
  const result_t r = WriteObject(ctx, object, descriptor);
  return EndWrite(ctx, r);
}

result_t StorageSerializer::Read(void** object, const SerObjDescriptor** descriptor, IStorage* node,
                                 std::uint32_t flags, StorageErrorChain* errors) {
  Level level{node, errors, true};
  SerializationContext ctx;
  ctx.formState = &level;
  ctx.errors = errors;
  ctx.noUniqueId = (flags & kNoUniqueIdFlag) != 0;
  ctx.strict = (flags & kStrictFlag) != 0;
  BeginRead(ctx);
  void* target = *object;
  const SerObjDescriptor* d = *descriptor;
  result_t r = ReadObject(ctx, &target, &d);
  r = EndRead(ctx, r);
  if (r < 0) {
    // An object that this read created goes again; the caller's pointer stays as it was.
    if (!*object && target) DisposeObject(target, d);
    return r;
  }
  *object = target;
  *descriptor = d;
  return r;
}

result_t StorageSerializer::Serialize(IStorage* node, const void* object, const SerObjDescriptor* descriptor) {
  try {
    if (!node || !object) CheckFailed(__LINE__);
    return Write(object, descriptor, node, 0, nullptr);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t StorageSerializer::Serialize(const anydescrptr_t* object, IStorage* node) {
  try {
    if (!node || !object || !object->object()) CheckFailed(__LINE__);
    return Write(object->object(), object->descriptor(), node, 0, nullptr);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t StorageSerializer::Deserialize(IStorage* node, void** object, const SerObjDescriptor** descriptor) {
  try {
    if (!node || !object || !descriptor) return eInvalidArgument;
    // An object of unknown type cannot be read into: the tree would choose its layout.
    if (*object && !*descriptor) return eInvalidArgument;
    return Read(object, descriptor, node, 0, nullptr);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t StorageSerializer::Deserialize(anydescrptr_t* object, IStorage* node) {
  return Deserialize(object, node, 0, nullptr);
}

result_t StorageSerializer::Serialize(const anydescrptr_t* object, IStorage* node, std::uint32_t flags,
                                      IObject** errorInfo) {
  try {
    if (errorInfo) *errorInfo = nullptr;
    if (!node || !object || !object->object()) CheckFailed(__LINE__);
    StorageErrorChain errors;
    const result_t r = Write(object->object(), object->descriptor(), node, flags, errorInfo ? &errors : nullptr);
    if (r < 0) errors.HandOut(errorInfo);
    return r;
  } catch (...) {
    return ManageException(Tracer(), ITracer::kError, kExceptionText);
  }
}

result_t StorageSerializer::Deserialize(anydescrptr_t* object, IStorage* node, std::uint32_t flags,
                                        IObject** errorInfo) {
  try {
    if (errorInfo) *errorInfo = nullptr;
    if (!node || !object) return eInvalidArgument;
    if (object->object() && !object->descriptor()) return eInvalidArgument;
    StorageErrorChain errors;
    void* target = object->object();
    const SerObjDescriptor* d = object->descriptor();
    const result_t r = Read(&target, &d, node, flags, errorInfo ? &errors : nullptr);
    if (r < 0) {
      errors.HandOut(errorInfo);
      return r;
    }
    if (!object->object() && target) {
      anydescrptr_holder_t fresh(target, d, Allocator());
      object->swap(fresh);
    }
    return r;
  } catch (...) {
    return ManageException(Tracer(), ITracer::kError, kExceptionText);
  }
}

// --- values ----------------------------------------------------------------------------

result_t StorageSerializer::WriteValue(SerializationContext& ctx, const char* name, std::uint32_t,
                                       types::variant_t* value, const SerFieldDescriptor* field) {
  Level& level = LevelOf(ctx);
  if (field && !level.named && (field->EffectiveFlags() & serflag::kKeyField)) return sOk;
  return level.node->SetValue(name, value, field ? field->formatter : nullptr);
}

result_t StorageSerializer::ReadValue(SerializationContext& ctx, const char* name, std::uint32_t,
                                      types::variant_t* value, const SerFieldDescriptor* field) {
  Level& level = LevelOf(ctx);
  if (field && !level.named && (field->EffectiveFlags() & serflag::kKeyField)) return sOk;
  return level.node->GetValue(name, value, field ? field->formatter : nullptr);
}

// --- nested objects --------------------------------------------------------------------

result_t StorageSerializer::WriteObjectInto(SerializationContext& ctx, IStorage* node, const void* object,
                                            const SerObjDescriptor* descriptor, bool named) {
  Level level{node, LevelOf(ctx).errors, named};
  SerializationContext child = ctx.Child(descriptor);
  child.formState = &level;
  return WriteObject(child, object, descriptor);
}

result_t StorageSerializer::ReadObjectFrom(SerializationContext& ctx, IStorage* node, void** object,
                                           const SerObjDescriptor** descriptor, int kind, bool named,
                                           std::uint32_t declared) {
  if (kind == kNestedOptional && !*object) {
    if (!ctx.noUniqueId) {
      // A pointer written as null has a node without "unique_id": it stays null.
      types::variant_t id(std::uint32_t(0));
      const result_t r = node->GetValue(kUniqueId, &id, nullptr);
      if (IsMissing(r)) return sOk;
      // The tree names the object's type: it must be the pointer's declared type or
      // derive from it, or the caller would receive an object of a type it does not expect.
      if (r >= 0 && !*descriptor && declared != sertype::kAnyDescribed) {
        const SerObjDescriptor* found = nullptr;
        if (GetMetaInfo(*id.get_if<std::uint32_t>(), &found) < 0 || !found) return eMetaInfoNotFound;
        if (!IsSameOrDerived(found, declared)) return eNotMatched;
        *descriptor = found;
      }
    } else if (!*descriptor && declared != sertype::kAnyDescribed) {
      // Without identities the declared type is the only hint.
      const result_t r = GetMetaInfo(declared, descriptor);
      if (r < 0) return r;
    }
  }
  Level level{node, LevelOf(ctx).errors, named};
  SerializationContext child = ctx.Child(*descriptor);
  child.formState = &level;
  return ReadObject(child, object, descriptor);
}

result_t StorageSerializer::WriteNested(SerializationContext& ctx, const char* name, std::uint32_t,
                                        const void* object, const SerObjDescriptor* descriptor, int kind) {
  objptr_t<IStorage> child;
  const result_t r = LevelOf(ctx).node->CreateNode(name, child.receive_typed());
  if (r < 0) return r;
  if (!object) return kind == kNestedOptional ? sOk : eInvalidArgument;  // a null pointer: an empty node
  if (!descriptor) return eMetaInfoNotFound;
  return WriteObjectInto(ctx, child.get(), object, descriptor, true);
}

result_t StorageSerializer::ReadNested(SerializationContext& ctx, const char* name, std::uint32_t code, void** object,
                                       const SerObjDescriptor** descriptor, int kind) {
  objptr_t<IStorage> child;
  const result_t r = LevelOf(ctx).node->OpenNode(name, child.receive_typed());
  if (r < 0) return r;
  if (kind == kNestedPlain && !*descriptor) return eMetaInfoNotFound;
  return ReadObjectFrom(ctx, child.get(), object, descriptor, kind, true, code);
}

result_t StorageSerializer::ReadHolder(SerializationContext& ctx, IStorage* node, anydescrptr_holder_t* holder,
                                       std::uint32_t code) {
  void* object = holder->object();
  const SerObjDescriptor* d = object ? holder->descriptor() : nullptr;
  const result_t r = ReadObjectFrom(ctx, node, &object, &d, kNestedOptional, true, code);
  if (!holder->object() && object) {
    if (r < 0) {
      DisposeObject(object, d);
      return r;
    }
    anydescrptr_holder_t fresh(object, d, Allocator());
    holder->swap(fresh);
  }
  return r;
}

// --- vectors ---------------------------------------------------------------------------

result_t StorageSerializer::WriteVector(SerializationContext& ctx, const char* name, std::uint32_t code,
                                        const void* data, const SerFieldDescriptor* field) {
  const SerVectorHelper* helper = field->VectorHelper();
  if (!helper) return eInvalidType;
  void* vector = const_cast<void*>(data);
  std::uint32_t count = 0;
  result_t r = helper->GetSize(vector, &count);
  if (r < 0) return r;
  objptr_t<IStorage> vectorNode;
  r = LevelOf(ctx).node->CreateNode(name, vectorNode.receive_typed());
  if (r < 0) return r;

  const std::uint32_t eff = field->EffectiveFlags();
  const std::uint32_t kind = VectorElementKind(field);
  const bool pointers = (eff & serflag::kPointerElement) != 0;
  const bool fixed = (eff & serflag::kFixedArray) != 0;
  const SerObjDescriptor* elementDescriptor = nullptr;
  const SerFieldDescriptor* key = nullptr;
  if (kind == 1 && !pointers) {
    if (helper->GetElementDescriptor(&elementDescriptor) < 0 || !elementDescriptor) {
      elementDescriptor = nullptr;
      if (GetMetaInfo(code, &elementDescriptor) < 0) return eMetaInfoNotFound;
    }
    key = FindFlaggedField(elementDescriptor);
  }
  std::uint32_t elementSize = 0;
  helper->GetElementSize(&elementSize);
  FieldRecordCopy element(*field, serflag::kVector | serflag::kFixedArray, elementSize);
  element.record.serializer = nullptr;

  Level level{vectorNode.get(), LevelOf(ctx).errors, true};
  SerializationContext vctx = ctx;
  vctx.formState = &level;
  for (std::uint32_t i = 0; i < count && r >= 0; ++i) {
    void* item = nullptr;
    r = helper->GetElement(vector, i, &item);
    if (r < 0) break;
    vctx.index = static_cast<std::int32_t>(i);
    const ElementName elementName(i);
    if (kind == 0) {
      element.record.name = elementName.text;
      r = WriteFieldAt(vctx, item, &element.record);
      if (r == sFalse) r = sOk;
      continue;
    }
    const void* object = item;
    const SerObjDescriptor* d = elementDescriptor;
    if (kind == 2) {
      const TypedPointer* p = static_cast<const TypedPointer*>(item);
      object = p->object;
      if (object && (GetMetaInfo(p->serId, &d) < 0 || !d)) r = eMetaInfoNotFound;
    } else if (kind == 3) {
      const anydescrptr_holder_t* h = static_cast<const anydescrptr_holder_t*>(item);
      object = h->object();
      d = h->descriptor();
      if (object && !d) r = eMetaInfoNotFound;
    } else if (pointers) {
      object = *static_cast<const void* const*>(item);
      d = object ? GetPointeeDescriptor(object, field) : nullptr;
      if (object && !d) r = eMetaInfoNotFound;
    }
    if (r < 0) break;
    std::string keyed;
    const char* nodeName = elementName.text;
    if (key && KeyName(item, key, keyed)) nodeName = keyed.c_str();
    if (!object && !fixed) continue;  // a null element is left out of a growing vector
    objptr_t<IStorage> elementNode;
    r = vectorNode->CreateNode(nodeName, elementNode.receive_typed());
    if (r < 0 || !object) continue;
    r = WriteObjectInto(vctx, elementNode.get(), object, d, key == nullptr);
  }
  return r < 0 ? r : sOk;
}

result_t StorageSerializer::ReadVector(SerializationContext& ctx, const char* name, std::uint32_t code, void* data,
                                       const SerFieldDescriptor* field) {
  const SerVectorHelper* helper = field->VectorHelper();
  if (!helper) return eInvalidType;
  objptr_t<IStorage> vectorNode;
  result_t r = LevelOf(ctx).node->OpenNode(name, vectorNode.receive_typed());
  if (r < 0) return r;

  const std::uint32_t eff = field->EffectiveFlags();
  const std::uint32_t kind = VectorElementKind(field);
  const bool pointers = (eff & serflag::kPointerElement) != 0;
  // Elements that are pointers to structures by value have no owner to create them for.
  if (kind == 1 && pointers) return eFail;
  std::uint32_t count = 0;
  r = kind == 0 ? vectorNode->GetValuesCount(&count) : vectorNode->GetNodesCount(&count);
  if (r < 0) return r;
  r = helper->Resize(data, count);
  if (r < 0) return r;

  const SerObjDescriptor* elementDescriptor = nullptr;
  const SerFieldDescriptor* key = nullptr;
  if (kind == 1) {
    if (helper->GetElementDescriptor(&elementDescriptor) < 0 || !elementDescriptor) {
      elementDescriptor = nullptr;
      if (GetMetaInfo(code, &elementDescriptor) < 0) return eMetaInfoNotFound;
    }
    key = FindFlaggedField(elementDescriptor);
  }
  std::uint32_t elementSize = 0;
  helper->GetElementSize(&elementSize);
  FieldRecordCopy element(*field, serflag::kVector | serflag::kFixedArray, elementSize);
  element.record.serializer = nullptr;

  Level level{vectorNode.get(), LevelOf(ctx).errors, true};
  SerializationContext vctx = ctx;
  vctx.formState = &level;
  for (std::uint32_t i = 0; i < count; ++i) {
    void* item = nullptr;
    r = helper->GetElement(data, i, &item);
    if (r < 0) break;
    vctx.index = static_cast<std::int32_t>(i);
    if (kind == 0) {
      const ElementName elementName(i);
      element.record.name = elementName.text;
      r = ReadFieldAt(vctx, item, &element.record);
      if (r == sFalse) r = sOk;
    } else {
      objptr_t<IStorage> elementNode;
      r = vectorNode->OpenNodeByIndex(i, elementNode.receive_typed());
      if (r >= 0 && kind == 1) {
        if (key) {
          char nodeName[256];
          std::uint32_t size = sizeof nodeName;
          r = vectorNode->GetNodeName(i, nodeName, &size);
          string16_t keyText;
          if (r >= 0) r = text::Convert(nodeName, keyText);
          if (r >= 0)
            *reinterpret_cast<string16_t*>(static_cast<std::uint8_t*>(item) + key->offset) = std::move(keyText);
        }
        void* target = item;
        const SerObjDescriptor* d = elementDescriptor;
        if (r >= 0) r = ReadObjectFrom(vctx, elementNode.get(), &target, &d, kNestedPlain, key == nullptr, code);
      } else if (r >= 0 && kind == 2) {
        TypedPointer* p = static_cast<TypedPointer*>(item);
        void* object = p->object;
        const SerObjDescriptor* d = nullptr;
        if (object && (GetMetaInfo(p->serId, &d) < 0 || !d)) {
          r = eMetaInfoNotFound;
        } else {
          r = ReadObjectFrom(vctx, elementNode.get(), &object, &d, kNestedOptional, true, code);
          if (!p->object && object) {
            if (r < 0) {
              DisposeObject(object, d);
            } else {
              p->object = object;
              p->serId = d->serId;
            }
          }
        }
      } else if (r >= 0) {
        r = ReadHolder(vctx, elementNode.get(), static_cast<anydescrptr_holder_t*>(item), code);
      }
    }
    if (r < 0) {
      if (!ctx.strict && IsLenient(r)) {
        r = sOk;
        continue;
      }
      break;
    }
  }
  return r < 0 ? r : sOk;
}

// --- custom fields ---------------------------------------------------------------------

result_t StorageSerializer::WriteCustom(SerializationContext& ctx, const void* data, const SerFieldDescriptor* field) {
  FieldSerializer* serializer = field->serializer;
  IStorage* node = LevelOf(ctx).node;
  if ((field->EffectiveFlags() & serflag::kCustom) && static_cast<FieldSerializer2*>(serializer)->GetVersion() >= 2)
    return static_cast<FieldSerializer2*>(serializer)->SerializeToStorage(GetServiceLocator(), data, node);
  return serializer->SerializeToStorage(data, node);
}

result_t StorageSerializer::ReadCustom(SerializationContext& ctx, void* data, const SerFieldDescriptor* field) {
  FieldSerializer* serializer = field->serializer;
  IStorage* node = LevelOf(ctx).node;
  void* target = data;
  if ((field->EffectiveFlags() & serflag::kCustom) && static_cast<FieldSerializer2*>(serializer)->GetVersion() >= 2)
    return static_cast<FieldSerializer2*>(serializer)->DeserializeFromStorage(GetServiceLocator(), &target, node);
  return serializer->DeserializeFromStorage(&target, node);
}

result_t StorageSerializer::ReportError(SerializationContext& ctx, const SerObjDescriptor* descriptor,
                                        const SerFieldDescriptor* field, result_t result) {
  Level& level = LevelOf(ctx);
  if (level.errors) level.errors->Append(result, level.node, descriptor, field, ctx.index);
  return sOk;
}

// --- factory ---------------------------------------------------------------------------

result_t StorageSerializerFactory::CreateStorageSerializer(IMetaInfoProvider* source, std::uint32_t useLocatorProvider,
                                                           IStorageSerializer2** out) {
  if (!out) return eInvalidArgument;
  Object<StorageSerializer, SimpleObjectFactory>* serializer = nullptr;
  const result_t r = Object<StorageSerializer, SimpleObjectFactory>::Create(
      GetServiceLocator(), &serializer, source, (useLocatorProvider & 0xffu) != 0);
  if (r < 0) return r;
  *out = static_cast<IStorageSerializer2*>(serializer);
  return sOk;
}

}  // namespace oxa::services
