// Proxies and stubs of the framework core services that can be used across a remoting
// connection: the service locator (written by hand: GetInterface travels as the reserved
// method 1001 and its answer is the handle of a freshly exported stub), the persistent
// scheduler and the controller of an asynchronous operation (generic, from their method
// tables).
#pragma once

#include <cstdint>

#include "oxa/iasync_operation_controller.h"
#include "oxa/iservice_locator.h"
#include "oxa/remoting/marshalling.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/istub_registry2.h"
#include "oxa/remoting/ps_factory.h"
#include "oxa/remoting/stub_base.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/vector.h"
#include "oxa/scheduler/ischedule_receiver.h"
#include "oxa/scheduler/ischeduler.h"
#include "oxa/serialization/core_descriptors.h"

namespace oxa::remoting {

// The special method of the service locator's stub: GetInterface across the connection.
inline constexpr std::uint16_t kGetServiceMethod = 1001;
// Request: iid and the class id, each a little-endian u32.
inline constexpr std::uint32_t kGetServiceRequestSize = 8;
// Reply: status (i32) and handle (u64, low word first).
inline constexpr std::uint32_t kGetServiceReplySize = 12;

class IServiceLocator_Proxy : public ProxyFor<IServiceLocator> {
 public:
  // Asks the peer's locator; a service it has comes back as a proxy of iid.
  result_t GetInterface(iid_t iid, clsid_t clsid, void** out) override;
  // The locator proxy's own operation: never carried to the peer.
  virtual result_t NotCarried() noexcept { return eNotSupported; }

  // Answers 0 and the locator's id itself; never asks the peer.
  result_t QueryProxyInterface(iid_t iid, void** out) noexcept;
};

class IServiceLocator_Stub : public StubBase<IServiceLocator> {
 public:
  result_t InvokeServed(IServiceLocator* served, std::uint16_t methodId, const void* data, std::uint32_t size,
                        types::byte_vector_t& reply, IObject* chain) noexcept;

 private:
  result_t ServeGetService(IServiceLocator* served, IStubRegistry2* registry, const void* data, std::uint32_t size,
                           types::byte_vector_t& reply) noexcept;
};

}  // namespace oxa::remoting

namespace oxa::scheduler::IScheduler_PSDeclarations {

using namespace oxa::remoting;
using GuidVector = types::vector_t<guid_t>;
using DescriptorVector = types::vector_t<ScheduleDescriptor>;

class IScheduler_Proxy : public ProxyFor<IScheduler> {
 public:
  result_t AttachReceiver(const guid_t& receiverId, IScheduleReceiver* receiver) override {
    return CallMethod<0, InScalar<guid_t>, InObject<IScheduleReceiver>>(receiverId, receiver);
  }
  result_t DetachReceiver(const guid_t& receiverId) override { return CallMethod<1, InScalar<guid_t>>(receiverId); }
  result_t GetReceivers(GuidVector* receiverIds) override {
    return CallMethod<2, InOutScalar<GuidVector>>(receiverIds);
  }
  result_t GetReceiver(const guid_t& receiverId, IScheduleReceiver** receiver) override {
    return CallMethod<3, InScalar<guid_t>, OutObject<IScheduleReceiver>>(receiverId, receiver);
  }
  result_t SetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, const anydescrptr_t& schedule) override {
    return CallMethod<4, InScalar<guid_t>, InScalar<std::uint32_t>, InStruct<Described<ScheduleBase>>>(
        receiverId, scheduleId, schedule);
  }
  result_t RemoveSchedule(const guid_t& receiverId, std::uint32_t scheduleId) override {
    return CallMethod<5, InScalar<guid_t>, InScalar<std::uint32_t>>(receiverId, scheduleId);
  }
  result_t GetSchedule(const guid_t& receiverId, std::uint32_t scheduleId, anydescrptr_t* schedule) override {
    return CallMethod<6, InScalar<guid_t>, InScalar<std::uint32_t>, InOutStruct<Described<ScheduleBase>>>(
        receiverId, scheduleId, schedule);
  }
  result_t GetSchedules(const guid_t& receiverId, DescriptorVector* schedules) override {
    return CallMethod<7, InScalar<guid_t>, InOutScalar<DescriptorVector>>(receiverId, schedules);
  }
  result_t StartScheduling() override { return CallMethod<8>(); }
  result_t StopScheduling() override { return CallMethod<9>(); }
  result_t PumpScheduleEvents() override { return CallMethod<10>(); }
};

class IScheduler_Stub : public StubBase<IScheduler, NoController<IScheduler>> {
 public:
  using methods = MethodList<
      Method<&IScheduler::AttachReceiver, InScalar<guid_t>, InObject<IScheduleReceiver>>,
      Method<&IScheduler::DetachReceiver, InScalar<guid_t>>,  //
      Method<&IScheduler::GetReceivers, InOutScalar<GuidVector>>,
      Method<&IScheduler::GetReceiver, InScalar<guid_t>, OutObject<IScheduleReceiver>>,
      Method<&IScheduler::SetSchedule, InScalar<guid_t>, InScalar<std::uint32_t>, InStruct<Described<ScheduleBase>>>,
      Method<&IScheduler::RemoveSchedule, InScalar<guid_t>, InScalar<std::uint32_t>>,
      Method<&IScheduler::GetSchedule, InScalar<guid_t>, InScalar<std::uint32_t>,
             InOutStruct<Described<ScheduleBase>>>,
      Method<&IScheduler::GetSchedules, InScalar<guid_t>, InOutScalar<DescriptorVector>>,
      Method<&IScheduler::StartScheduling>,  //
      Method<&IScheduler::StopScheduling>,   //
      Method<&IScheduler::PumpScheduleEvents>>;
};

}  // namespace oxa::scheduler::IScheduler_PSDeclarations

namespace oxa::IAsyncOperationController_PSDeclarations {

using namespace oxa::remoting;

class IAsyncOperationController_Proxy : public ProxyFor<IAsyncOperationController> {
 public:
  result_t Wait() override { return CallMethod<0>(); }
  result_t TimedWait(std::uint32_t timeoutMs) override { return CallMethod<1, InScalar<std::uint32_t>>(timeoutMs); }
  result_t Cancel() override { return CallMethod<2>(); }
};

class IAsyncOperationController_Stub
    : public StubBase<IAsyncOperationController, NoController<IAsyncOperationController>> {
 public:
  using methods = MethodList<Method<&IAsyncOperationController::Wait>,
                             Method<&IAsyncOperationController::TimedWait, InScalar<std::uint32_t>>,
                             Method<&IAsyncOperationController::Cancel>>;
};

}  // namespace oxa::IAsyncOperationController_PSDeclarations

namespace oxa::remoting {

inline constexpr PSCreatorTable kServiceLocatorPSTable =
    MakePSCreatorTable<IServiceLocator_Proxy, IServiceLocator_Stub>();
inline constexpr PSCreatorTable kSchedulerPSTable =
    MakePSCreatorTable<scheduler::IScheduler_PSDeclarations::IScheduler_Proxy,
                       scheduler::IScheduler_PSDeclarations::IScheduler_Stub>();
inline constexpr PSCreatorTable kAsyncOperationControllerPSTable =
    MakePSCreatorTable<IAsyncOperationController_PSDeclarations::IAsyncOperationController_Proxy,
                       IAsyncOperationController_PSDeclarations::IAsyncOperationController_Stub>();

}  // namespace oxa::remoting
