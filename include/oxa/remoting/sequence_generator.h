// The sequence generator of a remoting connection. Its users make it as
// Object<SequenceGenerator, SimpleObjectFactory> on the heap and set the counter before
// they share it: a connection sets 2, so that its first number is 3 (0 names nothing and
// 1 is the service handle); a stub registry of its own leaves 0, so its first handle is 1.
#pragma once

#include <cstdint>

#include "oxa/remoting/isequence_generator.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/system/sync/lock_traits.h"
#include "oxa/system/sync/recursive_mutex.h"

namespace oxa::remoting {

class SequenceGenerator : public ISequenceGenerator, public ObjectRootEx<NoServiceStrategy> {
 public:
  using interfaces = interface_list<ISequenceGenerator>;

  SequenceGenerator() = default;

  result_t Next(std::uint64_t* out) override {
    if (!out) return eInvalidArgument;
    sync::ScopedLock guard(m_mutex.native());
    *out = ++m_counter;
    return sOk;
  }

  // Sets the counter from its two 32-bit halves; the next number is one above it.
  result_t SetCounter(std::uint32_t low, std::uint32_t high) noexcept {
    sync::ScopedLock guard(m_mutex.native());
    m_counter = (static_cast<std::uint64_t>(high) << 32) | low;
    return sOk;
  }

 private:
  std::uint64_t m_counter = 0;
  sync::RecursiveMutex m_mutex;
};

}  // namespace oxa::remoting
