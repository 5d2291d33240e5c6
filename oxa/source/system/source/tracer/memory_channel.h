// The memory channel: keeps the most recent lines in a memory buffer behind a
// recognisable 64-byte header, so that the trace can be found in a memory dump of the
// process.
//
// Buffer: the header, then the data area of the channel's size. Header bytes 0-7 hold the
// channel's address (little-endian, zero-extended), 8-55 the text "This is memory trace
// (oxa::trace::MemoryChannel)", 56-59 zero and 60-63 the bytes D3 E2 97 FC. After the
// lines in use stands "End of trace" with its terminating zero, cut to the room left.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/vector.h"
#include "oxa/system/sync/recursive_mutex.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/imemory_channel_configurator.h"

namespace oxa::tracer {

class MemoryChannel : public IChannel,
                      public IMemoryChannelConfigurator,
                      public ObjectRootEx<ServiceStrategyAdapter<AllocatorProvider>> {
 public:
  using interfaces = interface_list<IChannel, IMemoryChannelConfigurator>;

  static constexpr std::uint32_t kHeaderSize = 64;
  static constexpr std::uint32_t kDefaultSize = 0x20000;

  // Allocates the default data area (zeroed) and writes the header and the end marker.
  explicit MemoryChannel(IServiceLocator* locator);
  MemoryChannel(const MemoryChannel&) = delete;
  MemoryChannel& operator=(const MemoryChannel&) = delete;

  // IChannel: appends prefix, text and a newline. A line longer than half the data area
  // is refused with 0x80000044; when the line does not fit behind the others, only the
  // newest half of the data area is kept in front of it. Never allocates.
  result_t Write(const TraceRecord* record) override;

  // IMemoryChannelConfigurator. GetBufferSize and GetBuffer read without the lock: the
  // data area may change while a reader looks at it.
  result_t SetBufferSize(std::uint32_t size) override;
  result_t GetBufferSize(std::uint32_t* size) override;
  result_t GetBuffer(char** buffer) override;

 private:
  void WriteHeader() noexcept;
  void WriteEndMarker() noexcept;
  // Keeps the keep bytes just before the position at the start of the data area, zeroes
  // the data area behind them up to end, and moves the position behind them.
  void KeepNewest(std::uint32_t keep, std::uint32_t end) noexcept;
  char* DataArea() noexcept { return m_buffer.data() + kHeaderSize; }

  types::vector_t<char> m_buffer;  // header and data area, on the C heap
  std::atomic<std::uint32_t> m_size{kDefaultSize};
  std::atomic<char*> m_dataArea{nullptr};
  std::uint32_t m_position = 0;
  sync::RecursiveMutex m_lock;
};

}  // namespace oxa::tracer
