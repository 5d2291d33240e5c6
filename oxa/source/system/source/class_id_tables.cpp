#include "class_id_tables.h"

#include "alloc_std.h"
#include "allocator_factory.h"
#include "oxa/iglobal_psfactory_registry.h"
#include "oxa/imemory_cache_manager.h"
#include "oxa/ipsfactory_registry2.h"
#include "oxa/ithread_manager.h"
#include "oxa/ithread_pool.h"
#include "oxa/ithread_shared_context_provider.h"
#include "oxa/remoting/remoting_class_tables.h"
#include "oxa/itimer.h"
#include "oxa/rtl/object.h"
#include "oxa/serialization/serialization_class_factories.h"
#include "oxa/system/memory_cache_manager_factory.h"
#include "oxa/system/timer_factory.h"
#include "oxa_service_ps_factory_registry.h"
#include "ps_factory_registry_impl.h"
#include "root_service_locator_factory.h"
#include "scheduler/scheduler.h"
#include "scheduler/scheduler_descriptors.h"
#include "sync_factory.h"
#include "thread_shared_context_provider.h"
#include "threadpool/thread_manager.h"
#include "threadpool/thread_pool.h"
#include "tracer/console_channel.h"
#include "tracer/demultiplexor_channel.h"
#include "tracer/file_channel_factory.h"
#include "tracer/formatting_channel.h"
#include "tracer/memory_channel.h"
#include "tracer/rotate_file_channel_factory.h"
#include "tracer/system_log_channel.h"
#include "tracer/tracer_impl.h"

namespace oxa::services {

namespace {

// A fresh heap class factory of T, queried for IObjectFactory.
template <class T, class ObjectT = default_object_t<T>>
result_t MakeFactory(IServiceLocator* locator, IObjectFactory** out) noexcept {
  return CreateClassFactory<T, ObjectT>(locator, iid_of<IObjectFactory>, reinterpret_cast<void**>(out));
}

result_t NotServed(IObjectFactory** out) noexcept {
  *out = nullptr;
  return eNotImplemented;
}

}  // namespace

result_t GetSerializationObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  for (ClassIdTable table : {GetBinarySerializerClassFactory, GetJsonStorageClassFactory,
                             GetSerializableDataStorageClassFactory, GetStorageClassFactory}) {
    const result_t r = table(locator, clsid, out);
    if (r != eNotImplemented) return r;
  }
  return NotServed(out);
}

result_t GetCoreServicesObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  if (clsid == kClsidMemoryCacheManager)
    return CreateMemoryCacheManagerFactory(locator, iid_of<IObjectFactory>, reinterpret_cast<void**>(out));
  if (clsid == kClsidThreadPool1) return MakeFactory<ThreadPool>(locator, out);

  const result_t timer = GetTimerObjectFactory(clsid, out);
  if (timer != eNotImplemented) return timer;
  const result_t descriptors = GetDescriptorRegistryClassFactory(locator, clsid, out);
  if (descriptors != eNotImplemented) return descriptors;

  switch (clsid) {
    case tracer::kClsidTracer:
      return MakeFactory<tracer::TracerImpl, Object<tracer::TracerImpl, LocatorObjectFactory>>(locator, out);
    case tracer::kClsidFormattingChannel:
      return MakeFactory<tracer::FormattingChannel, Object<tracer::FormattingChannel, LocatorObjectFactory>>(
          locator, out);
    case tracer::kClsidConsoleChannel:
      return MakeFactory<tracer::ConsoleChannel, Object<tracer::ConsoleChannel, LocatorObjectFactory>>(locator,
                                                                                                        out);
    case tracer::kClsidDemultiplexorChannel:
      return MakeFactory<tracer::DemultiplexorChannel, Object<tracer::DemultiplexorChannel, LocatorObjectFactory>>(
          locator, out);
    case tracer::kClsidMemoryChannel:
      return MakeFactory<tracer::MemoryChannel, Object<tracer::MemoryChannel, LocatorObjectFactory>>(locator, out);
    case tracer::kClsidFileChannelFactory:
      return MakeFactory<tracer::FileChannelFactory>(locator, out);
    case tracer::kClsidFileChannelExFactory:
      return MakeFactory<tracer::FileChannelExFactory>(locator, out);
    case tracer::kClsidRotateFileChannelFactory:
      return MakeFactory<tracer::RotateFileChannelFactory>(locator, out);
    case tracer::kClsidSystemLogChannel:
      return MakeFactory<tracer::SystemLogChannel>(locator, out);
    case kClsidThreadSharedContextProvider:
      return MakeFactory<ThreadSharedContextProvider>(locator, out);
    case kClsidAllocatorFactory:
      return MakeFactory<AllocatorFactory>(locator, out);
    case kClsidPSFactoryRegistry:
      return MakeFactory<PSFactoryRegistryImpl, Object<PSFactoryRegistryImpl, LocatorObjectFactory>>(
          locator, out);
    case kClsidThreadManager:
      return MakeFactory<threadpool::ThreadManager>(locator, out);
    case kClsidSyncFactory:
      return MakeFactory<SyncFactory>(locator, out);
    case scheduler::kClsidScheduler:
      return MakeFactory<scheduler::Scheduler>(locator, out);
    case scheduler::kClsidSchedulerMetaInfoDescriptors:
      return MakeFactory<SchedulerMetaInfoDescriptors>(locator, out);
    default:
      return NotServed(out);
  }
}

result_t GetRemotingObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  if (clsid != kClsidOxaServicePSFactoryRegistry) return NotServed(out);
  return MakeFactory<OxaServicePSFactoryRegistry, Object<OxaServicePSFactoryRegistry, LocatorObjectFactory>>(
      locator, out);
}

result_t GetRootLocatorObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  if (clsid != kClsidRootServiceLocator) return NotServed(out);
  return SimpleObjectFactory::CreateInstance<Object<RootServiceLocatorFactory, SimpleObjectFactory>>(
      locator, iid_of<IObjectFactory>, reinterpret_cast<void**>(out));
}

result_t GetModuleObjectFactory(IServiceLocator* locator, clsid_t clsid, IObjectFactory** out) {
  if (!out) return eInvalidArgument;
  // The remoting classes and the remoting descriptors object follow the proxy/stub table,
  // so that the service manager can create them by the class ids of its configuration.
  for (ClassIdTable table : {GetSerializationObjectFactory, GetCoreServicesObjectFactory, GetRemotingObjectFactory,
                             static_cast<ClassIdTable>(remoting::GetObjectFactory),
                             static_cast<ClassIdTable>(remoting::GetMetaInfoObjectFactory),
                             GetRootLocatorObjectFactory}) {
    const result_t r = table(locator, clsid, out);
    if (r != eNotImplemented) return r;
  }
  *out = nullptr;
  return eNotImplemented;
}

}  // namespace oxa::services
