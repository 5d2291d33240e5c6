// Per-worker hooks of a thread pool: a value made when a worker enters the pool,
// handed to every task the worker runs, and given back when the worker leaves.
#pragma once

#include <cstdint>

namespace oxa {

// Not an IObject: the pool holds it without a reference; its owner keeps it alive.
class ITPThreadContext {
 public:
  // Returns the thread-context value of the calling worker.
  virtual std::int32_t Enter() = 0;
  // Called with that value when the worker ends or changes context.
  virtual void Leave(std::int32_t value) = 0;
  // Called with that value each time the worker goes idle.
  virtual void OnIdle(std::int32_t value) = 0;

 protected:
  ~ITPThreadContext() = default;
};

}  // namespace oxa
