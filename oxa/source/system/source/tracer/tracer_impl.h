// The tracer: the one object through which every component of a process emits trace
// lines. It filters lines by level, stamps each with the process, the thread and the
// time, and hands the record to one root channel.
//
// What reaches the tracer may end up in files, the system log or a memory dump, at any
// level and whatever a trace file's scrambling: no component writes a secret (master
// password, keys, record contents, tokens) to it.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/itracer.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/rw_lock.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/itracer_configurator.h"

namespace oxa::tracer {

class TracerImpl : public ITracer,
                   public ITracerConfigurator,
                   public ObjectRootEx<ServiceStrategyAdapter<AllocatorProvider>> {
 public:
  using interfaces = interface_list<ITracer, ITracerConfigurator>;

  // The maximum level of a new tracer.
  static constexpr TraceLevel kDefaultMaxLevel = kAny;
  // Bytes of the hidden header (the message's level) in front of every message buffer.
  static constexpr std::uint32_t kHeaderSize = sizeof(std::uint32_t);

  // Takes only the allocator from the locator (a missing one throws GetInterfaceException).
  // Maximum level 1000, no root channel: every message is refused until a host sets one.
  explicit TracerImpl(IServiceLocator* locator);
  ~TracerImpl();
  TracerImpl(const TracerImpl&) = delete;
  TracerImpl& operator=(const TracerImpl&) = delete;

  // Second construction step: creates the reader-writer lock.
  result_t FinishConstruction();

  // ITracer
  result_t CreateMessage(TraceLevel level, char** buffer, std::uint32_t size) override;
  result_t WriteMessage(char* buffer, std::int32_t length) override;

  // ITracerConfigurator
  result_t SetRootChannel(IChannel* channel) override;
  result_t GetRootChannel(IChannel** channel) override;
  result_t SetMaxLevel(TraceLevel level) override;
  result_t GetMaxLevel(TraceLevel* level) override;

 private:
  void FreeMessage(char* buffer) noexcept;

  // Read without the lock by CreateMessage (a racing change may let one line through or
  // refuse one); written under the write lock.
  std::atomic<TraceLevel> m_maxLevel{kDefaultMaxLevel};
  std::atomic<IChannel*> m_rootChannel{nullptr};  // one reference held
  sync::RwLock m_lock;
};

}  // namespace oxa::tracer
