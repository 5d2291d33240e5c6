#include "argument_reading.h"

#include "oxa/imeta_info_provider.h"
#include "oxa/rtl/object_client.h"

namespace oxa::remoting {

namespace {

bool IsTypedPointer(const SerFieldDescriptor& field) noexcept {
  const std::uint32_t flags = field.EffectiveFlags();
  return (flags & serflag::kStructMask) == serflag::kObjectPointer && (flags & serflag::kVector) == 0;
}

// Typed pointers name their structure by id; described pointers carry it in the message.
// Without a metainfo provider there is nothing to check against.
result_t CheckStructuresDescribed(IServiceLocator* locator, const SerObjDescriptor* descriptor) noexcept {
  if (!locator || !descriptor || !descriptor->fields) return sOk;
  bool any = false;
  for (const SerFieldDescriptor* f = descriptor->fields; !f->IsEnd(); ++f) any = any || IsTypedPointer(*f);
  if (!any) return sOk;
  objptr_t<IMetaInfoProvider> provider;
  if (locator->GetInterface(iid_of<IMetaInfoProvider>, 0, provider.receive()) < 0 || !provider) return sOk;
  for (const SerFieldDescriptor* f = descriptor->fields; !f->IsEnd(); ++f) {
    if (!IsTypedPointer(*f)) continue;
    const SerObjDescriptor* found = nullptr;
    if (provider->GetMetaInfo(f->type, &found) < 0 || !found) return eMetaInfoNotFound;
  }
  return sOk;
}

}  // namespace

result_t ReadIncomingArguments(IBinarySerializer* serializer, IServiceLocator* locator,
                               IArgumentsAbstraction& arguments, const void* data, std::uint32_t size) noexcept {
  if (!serializer) return eNotInitialized;
  const SerObjDescriptor* descriptor = arguments.IncomingDescriptor();
  result_t r = CheckStructuresDescribed(locator, descriptor);
  if (r < 0) return r;
  void* storage = arguments.IncomingData();
  ArgumentDescriptor::ArmEndMark(descriptor, storage);
  // An empty message still goes to the serializer, which refuses it.
  static const std::uint8_t kNothing = 0;
  r = serializer->Deserialize(data ? data : &kNothing, size, &storage, descriptor);
  if (r >= 0 && !ArgumentDescriptor::EndMarkReached(descriptor, storage)) r = eOutOfSpace;
  return r;
}

}  // namespace oxa::remoting
