// The demultiplexor channel: hands every line to each channel of a list, so that one
// tracer can feed a file, the system log and memory at once.
#pragma once

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/vector.h"
#include "oxa/system/sync/rw_lock.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/idemultiplexor_channel_configurator.h"

namespace oxa::tracer {

class DemultiplexorChannel : public IChannel,
                             public IDemultiplexorChannelConfigurator,
                             public ObjectRootEx<ServiceStrategyAdapter<AllocatorProvider>> {
 public:
  using interfaces = interface_list<IChannel, IDemultiplexorChannelConfigurator>;

  explicit DemultiplexorChannel(IServiceLocator* locator);
  ~DemultiplexorChannel();
  DemultiplexorChannel(const DemultiplexorChannel&) = delete;
  DemultiplexorChannel& operator=(const DemultiplexorChannel&) = delete;

  // Second construction step: creates the reader-writer lock.
  result_t FinishConstruction();

  // IChannel: every listed channel gets the line, in the order of addition, under the
  // read lock. Their results are not looked at, and one that fails or throws does not
  // keep the line from the others. Always 0.
  result_t Write(const TraceRecord* record) override;

  // IDemultiplexorChannelConfigurator (under the write lock).
  result_t AddChannel(IChannel* channel) override;
  result_t RemoveChannel(IChannel* channel) override;

 private:
  types::vector_t<IChannel*> m_channels;  // one reference per entry, storage on the C heap
  sync::RwLock m_lock;
};

}  // namespace oxa::tracer
