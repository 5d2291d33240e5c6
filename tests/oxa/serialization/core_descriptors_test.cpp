#include <gtest/gtest.h>

#include <cstring>

#include "../../../oxa/source/system/source/class_id_tables.h"
#include "counting_allocator.h"
#include "oxa/ibinary_serializer.h"
#include "oxa/ibinary_serializer_factory.h"
#include "oxa/iglobal_struct_meta_info_registry.h"
#include "oxa/ishutdown.h"
#include "oxa/serialization/core_descriptors.h"
#include "serialization_test_support.h"

namespace {

using namespace oxa::scheduler;

template <class T>
const oxa::SerObjDescriptor* D() {
  return oxa::GetSerDescriptor<T>();
}

const oxa::SerFieldDescriptor* FieldNamed(const oxa::SerObjDescriptor* d, const char* name) {
  for (const oxa::SerFieldDescriptor* f = d->fields; !f->IsEnd(); ++f)
    if (f->name && std::strcmp(f->name, name) == 0) return f;
  return nullptr;
}

TEST(CoreDescriptors, DefaultsThroughTheHooks) {
  alignas(ScheduleConditions) unsigned char raw[sizeof(ScheduleConditions)];
  std::memset(raw, 0xcc, sizeof raw);
  D<ScheduleConditions>()->helper->Construct(raw, nullptr);
  const auto* c = reinterpret_cast<ScheduleConditions*>(raw);
  EXPECT_EQ(c->weekDays, 127);
  EXPECT_EQ(c->monthDays, 2147483647u);
  EXPECT_EQ(c->from, 0u);
  EXPECT_EQ(c->scheduleFrom, 0);

  oxa_test::CountingAllocator allocator;
  void* entry = D<ScheduleEntry>()->helper->Create(nullptr, &allocator);
  ASSERT_NE(entry, nullptr);
  const auto* e = static_cast<ScheduleEntry*>(entry);
  EXPECT_EQ(e->nextFireTime, -116444736000000001);
  EXPECT_EQ(e->lastFireTime, -116444736000000001);
  EXPECT_EQ(e->lastDeliveryTime, -116444736000000001);
  EXPECT_EQ(e->lastDeliveryTimeForStorage, 0);
  EXPECT_FALSE(e->isDisabled);
  EXPECT_TRUE(e->schedule.schedule.empty());
  D<ScheduleEntry>()->helper->Destroy(entry);
  allocator.Free(entry);
}

TEST(CoreDescriptors, AssignKeepsTheDynamicTypeAndHoldersDestroyThroughTheirDescriptor) {
  DailySchedule source;
  source.periodInDays = 3;
  source.timeOfDay = 7200;
  source.executionCount = 5;
  DailySchedule target;
  ScheduleBase* asBase = &target;
  D<DailySchedule>()->helper->Assign(&source, &target);
  EXPECT_EQ(target.periodInDays, 3u);
  EXPECT_EQ(target.executionCount, 5u);
  EXPECT_NE(dynamic_cast<DailySchedule*>(asBase), nullptr);

  oxa_test::CountingAllocator allocator;
  {
    WeeklySchedule weekly;
    weekly.weekDays = 0x41;
    ScheduleDescriptor descriptor;
    descriptor.schedule.assign(oxa::anydescrptr_t(&weekly, D<WeeklySchedule>(), nullptr), &allocator);
    ASSERT_EQ(allocator.outstanding(), 1u);
    ScheduleDescriptor copy(descriptor);
    EXPECT_EQ(allocator.outstanding(), 2u);
    EXPECT_EQ(static_cast<WeeklySchedule*>(copy.schedule.object())->weekDays, 0x41);
  }
  EXPECT_EQ(allocator.outstanding(), 0u);
  EXPECT_EQ(allocator.foreign_frees, 0);
}

TEST(CoreDescriptors, FieldRecords) {
  const oxa::SerFieldDescriptor* conditions = FieldNamed(D<ScheduleBase>(), "conditions");
  ASSERT_NE(conditions, nullptr);
  EXPECT_EQ(conditions->type, 0xe3e842c7u);
  EXPECT_EQ(conditions->flags, 0x20010000u);
  EXPECT_EQ(conditions->CachedDescriptor(), D<ScheduleConditions>());

  for (const oxa::SerObjDescriptor* kind : {D<DailySchedule>(), D<ExactTimeSchedule>(), D<MonthlySchedule>(),
                                            D<OnStartSchedule>(), D<SecondsSchedule>(), D<WeeklySchedule>()}) {
    const oxa::SerFieldDescriptor& base = kind->fields[0];
    EXPECT_EQ(base.type, 0xa27cc0f9u) << kind->name;
    EXPECT_EQ(base.name, nullptr);
    EXPECT_EQ(base.flags, 0x20040080u);
    EXPECT_EQ(base.CachedDescriptor(), D<ScheduleBase>());
  }
  const oxa::SerFieldDescriptor* receiver = FieldNamed(D<ScheduleDescriptor>(), "scheduleReceiverId");
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->type, 15u);
  EXPECT_EQ(receiver->flags, 0x4000u);
  EXPECT_EQ(receiver->size, 16u);
  const oxa::SerFieldDescriptor* schedule = FieldNamed(D<ScheduleDescriptor>(), "schedule");
  ASSERT_NE(schedule, nullptr);
  EXPECT_EQ(schedule->type, 0xa27cc0f9u);
  EXPECT_EQ(schedule->flags, 0x30000u);
  const oxa::SerFieldDescriptor& ip = D<oxa::ip_t>()->fields[0];
  EXPECT_EQ(ip.type, 0xb1550054u);
  EXPECT_STREQ(ip.name, "");
  EXPECT_EQ(ip.flags, 0x60010000u);
  EXPECT_NE(ip.serializer, nullptr);
  EXPECT_TRUE(D<oxa::ip_t>()->fields[1].IsEnd());
  EXPECT_STREQ(FieldNamed(D<oxa::ThreadPoolParams>(), "MaxIdleTimeout")->name, "MaxIdleTimeout");
  EXPECT_EQ(FieldNamed(D<oxa::MemoryCacheSettings2>(), "minimumCacheSize")->type, 19u);
  EXPECT_EQ(FieldNamed(D<oxa::LogicalDriveInfo>(), "Removable")->type, 38u);
  EXPECT_EQ(FieldNamed(D<oxa::LogicalDriveInfo>(), "BytesPerCluster")->type, 18u);
  EXPECT_EQ(FieldNamed(D<oxa::PhysicalDiskGeometry>(), "Cylinders")->type, 19u);
  EXPECT_EQ(D<oxa::DiskPartitionLocation>()->serId, 0xb2a50d78u);
}

// A polymorphic schedule entry through the binary serializer.
TEST(CoreDescriptors, ScheduleEntryRoundTrip) {
  oxa_test::SerializerEnvironment env;
  ScheduleEntry entry;
  entry.lastDeliveryTimeForStorage = 133000000000000000;
  entry.isDisabled = true;
  entry.schedule.scheduleId = 17;
  entry.schedule.scheduleReceiverId[0] = 0xab;
  MonthlySchedule monthly;
  monthly.monthDays = 0x10001;
  monthly.conditions.duration = 600;
  entry.schedule.schedule.assign(oxa::anydescrptr_t(&monthly, D<MonthlySchedule>(), nullptr), &env.allocator);
  const oxa_test::Bytes bytes = env.Write(&entry, D<ScheduleEntry>());
  ScheduleEntry back;
  ASSERT_EQ(env.Read(bytes, &back, D<ScheduleEntry>()), 0);
  EXPECT_EQ(back.lastDeliveryTimeForStorage, entry.lastDeliveryTimeForStorage);
  EXPECT_TRUE(back.isDisabled);
  EXPECT_EQ(back.schedule.scheduleId, 17);
  EXPECT_EQ(back.schedule.scheduleReceiverId[0], 0xab);
  ASSERT_EQ(back.schedule.schedule.descriptor(), D<MonthlySchedule>());
  const auto* m = static_cast<MonthlySchedule*>(back.schedule.schedule.object());
  EXPECT_EQ(m->monthDays, 0x10001u);
  EXPECT_EQ(m->conditions.duration, 600u);
  EXPECT_EQ(m->conditions.weekDays, 0x7f);

  // A stream naming a schedule kind that nobody registered: the field is skipped and the
  // entry's other fields still arrive.
  oxa_test::SerializerEnvironment bare(false);
  ScheduleEntry partial;
  EXPECT_EQ(bare.Read(bytes, &partial, D<ScheduleEntry>()), 0);
  EXPECT_TRUE(partial.schedule.schedule.empty());
  EXPECT_EQ(partial.schedule.scheduleId, 17);
  EXPECT_TRUE(partial.isDisabled);
}

// The module's class-id tables and the root locator: the binary serializer service finds
// the descriptors that a provider publishes through the global registry.
TEST(CoreDescriptors, RootLocatorServesTheBinarySerializerAndDescriptorClasses) {
  oxa::objptr_t<oxa::IObjectFactory> rootFactory;
  ASSERT_EQ(oxa::services::GetModuleObjectFactory(nullptr, oxa::kClsidRootServiceLocator, rootFactory.receive_typed()),
            0);
  oxa::objptr_t<oxa::IServiceLocator> root;
  ASSERT_EQ(rootFactory->CreateInstance(nullptr, oxa::iid_of<oxa::IServiceLocator>, root.receive()), 0);

  oxa::objptr_t<oxa::IBinarySerializer> serializer;
  ASSERT_EQ(root->GetInterface(oxa::iid_of<oxa::IBinarySerializer>, 0, serializer.receive()), 0);
  oxa::objptr_t<oxa::IMetaInfoProvider> registrar;
  ASSERT_EQ(root->GetInterface(oxa::iid_of<oxa::IMetaInfoProvider>, 0, registrar.receive()), 0);

  for (oxa::clsid_t clsid : {oxa::kClsidBinarySerializerFactory, oxa::kClsidMetaInfoRegistry,
                             oxa::kClsidOxaServicesMetaInfoDescriptors, oxa::kClsidThreadManagerMetaInfoDescriptors}) {
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::services::GetModuleObjectFactory(root.get(), clsid, factory.receive_typed()), 0) << std::hex << clsid;
  }

  // The host's way: descriptors reach the locator's map, and the serializer finds them.
  oxa::ThreadManagerSettings settings{4, 300};
  oxa::objptr_t<oxa::IAllocator> allocator;
  ASSERT_EQ(root->GetInterface(oxa::iid_of<oxa::IAllocator>, 0, allocator.receive()), 0);
  void* buffer = nullptr;
  std::uint32_t size = 0;
  ASSERT_EQ(serializer->Serialize(&settings, D<oxa::ThreadManagerSettings>(), allocator.get(), &buffer, &size), 0);
  ASSERT_EQ(size, 12u);
  allocator->Free(buffer);
  // Reading without a descriptor needs one registered under the stream's id.
  const std::uint8_t stream[] = {0x01, 0x00, 0x00, 0x00, 0x8b, 0x8b, 0xa6, 0x89, 0x0c, 0x04, 0x82, 0x2c};
  void* object = nullptr;
  const oxa::types::range_t<const std::uint8_t*> input(stream, stream + sizeof stream);
  oxa::anydescrptr_holder_t holder;
  std::uint32_t consumed = 0;
  EXPECT_EQ(serializer->DeserializeEx(&input, &holder, &consumed, 0), oxa::eMetaInfoNotFound);
  ASSERT_EQ(registrar->RegisterMetaInfo(D<oxa::ThreadManagerSettings>()), 0);
  ASSERT_EQ(serializer->DeserializeEx(&input, &holder, &consumed, 0), 0);
  EXPECT_EQ(static_cast<oxa::ThreadManagerSettings*>(holder.object())->idleTimeout, 300u);
  holder.destroy();
  (void)object;

  // The factory's serializers use an explicit descriptor source.
  oxa::objptr_t<oxa::IObjectFactory> factoryFactory;
  ASSERT_EQ(oxa::services::GetModuleObjectFactory(root.get(), oxa::kClsidBinarySerializerFactory,
                                                  factoryFactory.receive_typed()),
            0);
  oxa::objptr_t<oxa::IBinarySerializerFactory> maker;
  ASSERT_EQ(factoryFactory->CreateInstance(root.get(), oxa::iid_of<oxa::IBinarySerializerFactory>, maker.receive()), 0);
  oxa::objptr_t<oxa::IBinarySerializer2> second;
  oxa::objptr_t<oxa::IBinarySerializer2> refused;
  EXPECT_LT(maker->CreateBinarySerializer(nullptr, 2, true, refused.receive_typed()), 0);
  ASSERT_EQ(maker->CreateBinarySerializer(nullptr, 1, false, second.receive_typed()), 0);
  std::uint32_t needed = 0;
  const oxa::serobj_t pair{&settings, D<oxa::ThreadManagerSettings>()};
  // No descriptor source at all.
  EXPECT_EQ(second->GetSerializedSize(&pair, nullptr, &needed, nullptr), oxa::eNotInitialized);
  second.reset();
  allocator.reset();
  serializer.reset();
  registrar.reset();
  oxa::objptr_t<oxa::IShutdown> shutdown;
  if (root->QueryInterface(oxa::iid_of<oxa::IShutdown>, shutdown.receive()) >= 0) shutdown->Shutdown();
}

}  // namespace
