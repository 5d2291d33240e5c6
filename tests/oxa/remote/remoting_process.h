// The services one side of a remoting test needs: a locator with a counting allocator, a
// recording tracer, a descriptor registry and a binary serializer made by the
// serialization module's class factory over it. Further services are added by the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oxa/ibinary_serializer.h"
#include "oxa/imeta_info_provider.h"
#include "oxa/iobject_factory.h"
#include "oxa/rtl/object.h"
#include "oxa/serialization/serialization_class_factories.h"
#include "oxa/serialization/serobj_sync_registrar.h"
#include "support/service_locator.h"

namespace oxa::remote_test {

using Bytes = std::vector<std::uint8_t>;

class RemotingProcess {
 public:
  RemotingProcess() {
    registrar.Init();
    locator.services.push_back({iid_of<IMetaInfoProvider>, &registrar});
    objptr_t<IObjectFactory> factory;
    services::GetBinarySerializerClassFactory(&locator, kClsidBinarySerializer, factory.receive_typed());
    if (factory) factory->CreateInstance(&locator, iid_of<IBinarySerializer>, serializer.receive());
    locator.services.push_back({iid_of<IBinarySerializer>, serializer.get()});
  }
  ~RemotingProcess() {
    serializer = nullptr;
    registrar.Destroy();
  }
  RemotingProcess(const RemotingProcess&) = delete;
  RemotingProcess& operator=(const RemotingProcess&) = delete;

  void Describe(const SerObjDescriptor* descriptor) { registrar.RegisterMetaInfo(descriptor); }

  // The stream of object under descriptor d.
  Bytes Write(const void* object, const SerObjDescriptor* d, result_t* result = nullptr) {
    void* buffer = nullptr;
    std::uint32_t size = 0;
    const result_t r = serializer->Serialize(object, d, &locator.allocator, &buffer, &size);
    if (result) *result = r;
    Bytes out;
    if (r >= 0) {
      out.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size);
      locator.allocator.Free(buffer);
    }
    return out;
  }
  // Reads bytes into the existing object under descriptor d.
  result_t Read(const Bytes& bytes, void* object, const SerObjDescriptor* d) {
    static const std::uint8_t kNothing = 0;
    return serializer->Deserialize(bytes.empty() ? &kNothing : bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                   &object, d);
  }

  oxa::test::ServiceLocator locator;
  AutoObject<SerobjSyncRegistrar> registrar;
  objptr_t<IBinarySerializer> serializer;
};

// The base-128 form of the binary serializer (7-bit groups, most significant first).
inline Bytes Base128(std::uint64_t v) {
  Bytes groups;
  do {
    groups.insert(groups.begin(), static_cast<std::uint8_t>(v & 0x7f));
    v >>= 7;
  } while (v != 0);
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
  return groups;
}

// Concatenation of byte pieces.
inline Bytes Join(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& p : pieces) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A little-endian 32-bit value (the length prefix of a nested structure).
inline Bytes Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

}  // namespace oxa::remote_test
