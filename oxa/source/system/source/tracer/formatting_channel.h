// The formatting channel: puts a line prefix (time, thread, level and the like) built from
// a format string in front of every trace line and hands the line on to one next channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"
#include "oxa/system/sync/rw_lock.h"
#include "oxa/tracer/ichannel.h"
#include "oxa/tracer/iformatting_channel_configurator.h"

namespace oxa::tracer {

class FormattingChannel : public IChannel,
                          public IFormattingChannelConfigurator,
                          public ObjectRootEx<ServiceStrategyAdapter<AllocatorProvider>> {
 public:
  using interfaces = interface_list<IChannel, IFormattingChannelConfigurator>;

  // Bytes of the buffer in which each line's prefix is built.
  static constexpr std::size_t kPrefixBufferSize = 1024;

  // Takes the allocator from the locator; the default format, no next channel.
  explicit FormattingChannel(IServiceLocator* locator);
  ~FormattingChannel();
  FormattingChannel(const FormattingChannel&) = delete;
  FormattingChannel& operator=(const FormattingChannel&) = delete;

  // Second construction step: creates the reader-writer lock.
  result_t FinishConstruction();

  // IChannel: builds the prefix and hands a copy of the record carrying it to the next
  // channel, under the read lock; 1 without a next channel.
  result_t Write(const TraceRecord* record) override;

  // IFormattingChannelConfigurator
  result_t GetFormat(string8_t* format) override;
  result_t SetFormat(const char* format) override;
  result_t GetChannel(IChannel** channel) override;
  result_t SetChannel(IChannel* channel) override;

 private:
  string8_t m_format;
  IChannel* m_next = nullptr;  // one reference held
  sync::RwLock m_lock;
};

// Builds the prefix of record by format into buffer (capacity bytes, zero-terminated) and
// returns its length. An empty format, or a timestamp that does not convert to local
// time, gives an empty prefix. Exposed for the channel's tests.
std::size_t BuildTracePrefix(const char* format, std::size_t formatLength, const TraceRecord& record,
                             char* buffer, std::size_t capacity) noexcept;

}  // namespace oxa::tracer
