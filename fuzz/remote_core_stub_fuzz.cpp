// The argument bytes of a call request to the stubs of the core services: the first input
// byte picks the stub (even: the service locator, odd: the scheduler) and the second the
// method number (255 on the locator: GetInterface, 1001), the rest is the request. An
// accepted GetInterface answers exactly 12 bytes, an accepted scheduler call a reply that
// begins with the stream header; no reference survives the call.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core_service_proxies.h"
#include "oxa/rtl/object.h"
#include "oxa/scheduler/schedule_kinds.h"
#include "connection_doubles.h"
#include "remoting_process.h"
#include "shapes_interface.h"
#include "standalone_ps_factory_registry.h"
#include "stub_registry.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;
using oxa::scheduler::IScheduleReceiver;
using oxa::scheduler::ScheduleDescriptor;

// Answers every call and keeps nothing it is handed beyond the call.
class Scheduler : public oxa::test::Counted<scheduler::IScheduler> {
 public:
  result_t AttachReceiver(const guid_t&, IScheduleReceiver*) override { return sOk; }
  result_t DetachReceiver(const guid_t&) override { return sFalse; }
  result_t GetReceivers(types::vector_t<guid_t>* ids) override {
    ids->push_back(guid_t{});
    return sOk;
  }
  result_t GetReceiver(const guid_t&, IScheduleReceiver** out) override {
    *out = nullptr;
    return eNotFound;
  }
  result_t SetSchedule(const guid_t&, std::uint32_t, const anydescrptr_t&) override { return sOk; }
  result_t RemoveSchedule(const guid_t&, std::uint32_t) override { return sOk; }
  result_t GetSchedule(const guid_t&, std::uint32_t, anydescrptr_t*) override { return sOk; }
  result_t GetSchedules(const guid_t&, types::vector_t<ScheduleDescriptor>* schedules) override {
    schedules->push_back(ScheduleDescriptor{});
    return sOk;
  }
  result_t StartScheduling() override { return sOk; }
  result_t StopScheduling() override { return sOk; }
  result_t PumpScheduleEvents() override { return sOk; }
};

struct Harness {
  Harness() {
    // Trace lines would pile up in the recording tracer over millions of runs.
    process.locator.tracer.refuseAll = true;
    for (const SerObjDescriptor* d :
         {GetSerDescriptor<scheduler::ScheduleConditions>(), GetSerDescriptor<scheduler::ScheduleBase>(),
          GetSerDescriptor<scheduler::SecondsSchedule>(), GetSerDescriptor<ScheduleDescriptor>()})
      process.Describe(d);
    Object<PSFactoryRegistry, LocatorObjectFactory>* made = nullptr;
    Object<PSFactoryRegistry, LocatorObjectFactory>::Create(&process.locator, &made);
    factories = objptr_t<IPSFactoryRegistry>::adopt(made);
    for (const PSCreatorTable* table :
         {&kServiceLocatorPSTable, &kSchedulerPSTable, &shapes::ps::kShapesTable}) {
      objptr_t<IPSFactory> factory;
      CreatePSFactory(&process.locator, *table, factory.receive_typed());
      factories->RegisterFactory(table->iid, factory.get());
    }
    process.locator.services.push_back({iid_of<IPSFactoryRegistry>, factories.get()});
    served.services.push_back({iid_of<shapes::IShapes>, static_cast<shapes::IShapes*>(&shapes)});
    served.services.push_back({iid_of<scheduler::IScheduler>, &scheduler});
    CreateStubRegistry(&process.locator, nullptr, &registry);
    connection.registry = registry;
    std::uint64_t handle = 0;
    registry->RegisterStub(iid_of<IServiceLocator>, &served, &handle);
    registry->GetStub(handle, locatorStub.receive_typed());
    registry->RegisterStub(iid_of<scheduler::IScheduler>, &scheduler, &handle);
    registry->GetStub(handle, schedulerStub.receive_typed());
  }

  oxa::remote_test::RemotingProcess process;
  objptr_t<IPSFactoryRegistry> factories;
  StubRegistry* registry = nullptr;
  oxa::remote_test::ScriptedConnection connection;
  oxa::test::ServiceLocator served;
  shapes::Shapes shapes;
  Scheduler scheduler;
  objptr_t<IObjectStub2> locatorStub;
  objptr_t<IObjectStub2> schedulerStub;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  if (size < 2 || size > 0xffffffffu) return 0;
  const bool locator = (data[0] & 1) == 0;
  const std::uint32_t method = locator && data[1] == 255 ? kGetServiceMethod : data[1];
  oxa::remote_test::CallContext context(static_cast<IORPCConnection*>(&harness->connection));
  types::byte_vector_t reply;
  IObjectStub2* stub = locator ? harness->locatorStub.get() : harness->schedulerStub.get();
  const result_t r = stub->Invoke(method, data + 2, static_cast<std::uint32_t>(size - 2), reply, &context);
  if (r >= 0 && locator && method == kGetServiceMethod) {
    if (reply.size() != kGetServiceReplySize) __builtin_trap();
    result_t status = 0;
    std::uint64_t handle = 0;
    ReadStatusHandleReply(reply.data(), kGetServiceReplySize, &status, &handle);
    // The exported service's reference belongs to the peer: give it back.
    if (handle != 0) harness->registry->ReleaseStub(handle, 1);
  }
  if (r >= 0 && !locator && method <= 10) {
    if (reply.size() < 6 || reply[0] != 1 || reply[1] != 0 || reply[2] != 0 || reply[3] != 0 || reply[4] != 0)
      __builtin_trap();
  }
  if (harness->shapes.refs != 0) __builtin_trap();
  harness->connection.releases.clear();
  return 0;
}
