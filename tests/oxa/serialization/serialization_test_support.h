// A small service locator for the serializer tests: an allocator, a tracer that records
// its lines and the locator's descriptor map filled with the core descriptors, and a
// binary serializer built over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binary_serializer.h"
#include "oxa/rtl/object.h"
#include "oxa/serialization/core_descriptors.h"
#include "oxa/serialization/serobj_sync_registrar.h"
#include "test_services.h"

namespace oxa_test {

using Bytes = std::vector<std::uint8_t>;

class SerializerEnvironment {
 public:
  // registerCore: the locator's map starts with the core services' descriptors.
  explicit SerializerEnvironment(bool registerCore = true) {
    registrar.Init();
    locator.Add(oxa::iid_of<oxa::IAllocator>, &allocator);
    locator.Add(oxa::iid_of<oxa::ITracer>, &tracer);
    locator.Add(oxa::iid_of<oxa::IMetaInfoProvider>, &registrar);
    if (registerCore)
      for (const oxa::SerObjDescriptor* d : CoreDescriptors()) registrar.RegisterMetaInfo(d);
    oxa::Object<oxa::services::BinarySerializer, oxa::SimpleObjectFactory>* s = nullptr;
    oxa::Object<oxa::services::BinarySerializer, oxa::SimpleObjectFactory>::Create(&locator, &s);
    serializer = s;
  }
  ~SerializerEnvironment() {
    if (serializer) static_cast<oxa::IBinarySerializer*>(serializer)->Release();
    registrar.Destroy();
  }

  static std::vector<const oxa::SerObjDescriptor*> CoreDescriptors() {
    using namespace oxa;
    return {GetSerDescriptor<ipv4_t>(),
            GetSerDescriptor<ipv6_t>(),
            GetSerDescriptor<ip_t>(),
            GetSerDescriptor<ipv4_endpoint_t>(),
            GetSerDescriptor<ipv6_endpoint_t>(),
            GetSerDescriptor<ip_endpoint_t>(),
            GetSerDescriptor<scheduler::ScheduleConditions>(),
            GetSerDescriptor<scheduler::ScheduleBase>(),
            GetSerDescriptor<scheduler::DailySchedule>(),
            GetSerDescriptor<scheduler::ExactTimeSchedule>(),
            GetSerDescriptor<scheduler::MonthlySchedule>(),
            GetSerDescriptor<scheduler::OnStartSchedule>(),
            GetSerDescriptor<scheduler::SecondsSchedule>(),
            GetSerDescriptor<scheduler::WeeklySchedule>(),
            GetSerDescriptor<scheduler::ScheduleDescriptor>(),
            GetSerDescriptor<scheduler::ScheduleEntry>(),
            GetSerDescriptor<scheduler::SchedulerSettings>(),
            GetSerDescriptor<ThreadManagerSettings>(),
            GetSerDescriptor<ThreadPoolSettings>(),
            GetSerDescriptor<ThreadPoolParams>(),
            GetSerDescriptor<MemoryCacheSettings2>()};
  }

  // The stream of object with the flag word; the result code goes to *result.
  Bytes Write(const void* object, const oxa::SerObjDescriptor* d, std::uint32_t flags = 0,
              oxa::result_t* result = nullptr) {
    void* buffer = nullptr;
    std::uint32_t size = 0;
    const oxa::serobj_t pair{object, d};
    const oxa::result_t r = serializer->SerializeEx(&pair, &allocator, &buffer, &size, flags);
    if (result) *result = r;
    Bytes out;
    if (r >= 0) {
      out.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size);
      allocator.Free(buffer);
    }
    return out;
  }

  // Reads bytes into *object (an existing object of descriptor d).
  oxa::result_t Read(const Bytes& bytes, void* object, const oxa::SerObjDescriptor* d, std::uint32_t flags = 0,
                     std::uint32_t* consumed = nullptr) {
    const oxa::types::range_t<const std::uint8_t*> input(bytes.data(), bytes.data() + bytes.size());
    oxa::anydescrptr_holder_t holder(object, d, nullptr);
    std::uint32_t used = 0;
    const oxa::result_t r = serializer->DeserializeEx(&input, &holder, &used, flags);
    holder.release_object();
    if (consumed) *consumed = used;
    return r;
  }

  FakeAllocator allocator;
  FakeTracer tracer;
  oxa::AutoObject<oxa::SerobjSyncRegistrar> registrar;
  FakeLocator locator;
  oxa::services::BinarySerializer* serializer = nullptr;
};

inline std::string Hex(const Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) s += ' ';
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

}  // namespace oxa_test
