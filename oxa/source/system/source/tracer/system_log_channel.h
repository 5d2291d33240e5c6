// The system log channel: hands every trace line to the system log with a priority from
// its trace level, under an identity ("QRX" at first) and a facility (LOG_LOCAL6 at
// first). The open system log is state of the whole process: channels in one process
// share it, the identity and facility of the last open apply to all, and destroying any
// of them closes it for all.
#pragma once

#include <cstdint>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"
#include "oxa/system/sync/rw_lock.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/isystem_log_channel_configurator.h"

namespace oxa::tracer {

class SystemLogChannel : public IChannel,
                         public ISystemLogChannelConfigurator,
                         public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<IChannel, ISystemLogChannelConfigurator>;

  // Opens the system log with the default identity, LOG_PID and LOG_LOCAL6.
  SystemLogChannel();
  // Closes the system log.
  ~SystemLogChannel();
  SystemLogChannel(const SystemLogChannel&) = delete;
  SystemLogChannel& operator=(const SystemLogChannel&) = delete;

  // Second construction step: creates the read-write lock.
  result_t FinishConstruction();

  // IChannel: prefix and text as one line at the level's priority. 0, or 0x80000041.
  result_t Write(const TraceRecord* record) override;
  // ISystemLogChannelConfigurator
  result_t SetIdentity(const char* identity) override;
  result_t GetIdentity(string8_t* identity) override;
  result_t SetFacility(std::int32_t facility) override;
  result_t GetFacility(std::int32_t* facility) override;

 private:
  void OpenLog() noexcept;

  string8_t m_identity;
  std::int32_t m_facility;
  sync::RwLock m_lock;
};

}  // namespace oxa::tracer
