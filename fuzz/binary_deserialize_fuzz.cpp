// Binary stream reading: arbitrary bytes read into a structure with every member kind,
// and into an object chosen by the stream's own id, under every flag layout.
#include <cstddef>
#include <cstdint>

#include "oxa/rtl/ser_descriptor_macros.h"
#include "serialization_test_support.h"

namespace fuzzshape {
struct Inner {
  std::int32_t a = 0;
  oxa::string8_t text;
};
struct Shape {
  std::int32_t id = 0;
  bool flag = false;
  double ratio = 0;
  std::uint16_t port = 0;
  oxa::string8_t name;
  oxa::string16_t title;
  Inner inner;
  oxa::optional_t<Inner> maybe;
  oxa::optional_t<std::int64_t> count;
  oxa::types::variant_t any;
  oxa::types::vector_t<std::int32_t> numbers;
  oxa::types::vector_t<oxa::string16_t> words;
  oxa::types::vector_t<Inner> inners;
  oxa::types::byte_vector_t blob;
  std::uint8_t guid[16] = {};
  oxa::anydescrptr_t schedule;
  oxa::types::vector_t<oxa::anydescrptr_t> schedules;
  oxa::ip_endpoint_t endpoint;
  oxa::ip_t address;
};
}  // namespace fuzzshape

OXA_SER_DECLARE(fuzzshape::Inner, 0x7e570001u);
OXA_SER_DECLARE(fuzzshape::Shape, 0x7e570002u);
OXA_SER_DEFINE(fuzzshape::Inner, "Inner", OXA_SER_FIELD(a), OXA_SER_FIELD(text));
OXA_SER_DEFINE(fuzzshape::Shape, "Shape", OXA_SER_FIELD(id), OXA_SER_FIELD(flag), OXA_SER_FIELD(ratio),
               OXA_SER_FIELD(port), OXA_SER_FIELD(name), OXA_SER_FIELD(title), OXA_SER_FIELD(inner),
               OXA_SER_FIELD(maybe), OXA_SER_FIELD(count), OXA_SER_FIELD(any), OXA_SER_FIELD(numbers),
               OXA_SER_FIELD(words), OXA_SER_FIELD(inners), OXA_SER_FIELD(blob), OXA_SER_FIELD(guid),
               OXA_SER_DESCRIBED_PTR(schedule, oxa::scheduler::ScheduleBase::kSerId), OXA_SER_FIELD(schedules),
               OXA_SER_FIELD(endpoint), OXA_SER_FIELD(address));

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static oxa_test::SerializerEnvironment* env = [] {
    auto* e = new oxa_test::SerializerEnvironment();
    // Trace lines would pile up in the fake tracer over millions of runs.
    e->tracer.maxLevel = 0;
    e->registrar.RegisterMetaInfo(oxa::GetSerDescriptor<fuzzshape::Inner>());
    e->registrar.RegisterMetaInfo(oxa::GetSerDescriptor<fuzzshape::Shape>());
    return e;
  }();
  static const std::uint32_t kLayouts[] = {0,
                                           oxa::IBinarySerializer::kNoHeader,
                                           oxa::IBinarySerializer::kNoLengthPrefixes,
                                           oxa::IBinarySerializer::kAbsoluteLengths,
                                           oxa::IBinarySerializer::kStreamHeader};
  for (const std::uint32_t flags : kLayouts) {
    const oxa::types::range_t<const std::uint8_t*> input(data, data + size);
    {
      fuzzshape::Shape shape;
      oxa::anydescrptr_holder_t holder(&shape, oxa::GetSerDescriptor<fuzzshape::Shape>(), nullptr);
      std::uint32_t consumed = 0;
      env->serializer->DeserializeEx(&input, &holder, &consumed, flags);
      holder.release_object();
      if (consumed > size) __builtin_trap();
    }
    {
      oxa::anydescrptr_holder_t holder;
      std::uint32_t consumed = 0;
      if (env->serializer->DeserializeEx(&input, &holder, &consumed, flags) >= 0 && holder.object()) {
        // Whatever was read can be written again.
        const oxa::serobj_t pair{holder.object(), holder.descriptor()};
        std::uint32_t needed = 0;
        env->serializer->GetSerializedSize(&pair, &flags, &needed, nullptr);
      }
    }
  }
  return 0;
}
