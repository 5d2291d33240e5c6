// The record that the tracer hands to every channel for one trace line.
#pragma once

#include <cstdint>

#include "oxa/rtl/range.h"

namespace oxa::tracer {

// Valid only during the IChannel::Write call that receives it; the ranges point into the
// caller's memory, so a channel that keeps text copies it. Channels write prefix followed
// by text and ignore message.
struct TraceRecord {
  // The text as written by the component.
  types::range_t<const char*> message;
  // Empty from the tracer; a formatting channel points it at the prefix it built.
  types::range_t<const char*> prefix;
  // The text as written by the component.
  types::range_t<const char*> text;
  // Empty from the tracer; when set, begin is a zero-terminated string.
  types::range_t<const char*> category;
  // The writing thread's platform thread handle.
  std::uint64_t threadId = 0;
  std::uint64_t auxiliaryValue = 0;
  // Time of the write in 100-ns units since 1601-01-01 00:00 UTC.
  std::uint64_t timestamp = 0;
  std::uint32_t level = 0;
  std::int32_t processId = 0;
};

}  // namespace oxa::tracer
