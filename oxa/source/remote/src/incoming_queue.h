// The incoming queues of a transport connection: where the requests of the peer and the
// replies to this side's asynchronous requests run.
//
// The reader side of a transport connection wraps each of them in a runnable and pushes
// it here; the queue decides the thread. A direct queue runs it at once on the pushing
// thread; a thread-pool queue owns a pool with limits on threads and queued tasks; a
// shared-thread-pool queue puts it on a pool that a server shares among its connections
// and keeps track of what it queued, so that it can cancel it.
#pragma once

#include <cstdint>

#include "oxa/irunnable.h"
#include "oxa/iservice_locator.h"
#include "oxa/ithread_pool2.h"
#include "oxa/remoting/iqueue_limits.h"
#include "oxa/rtl/result_codes.h"

namespace oxa::remoting {

// Not a framework object: owned and deleted by the transport connection that made it.
class IIncomingQueue {
 public:
  virtual ~IIncomingQueue() = default;
  // Runs or schedules runnable; the queue takes the references it needs. 0x8000006a after
  // Close; a pool's refusal is passed on.
  virtual result_t Push(IRunnable* runnable) = 0;
  // Stops accepting pushes; what happens to pending work depends on the kind.
  virtual result_t Close() = 0;
  // Waits for, or cancels, pending work.
  virtual result_t Drain() = 0;
  // The limits in force; 0x80000042 for the kinds without limits of their own.
  virtual result_t GetLimits(QueueLimits& limits) = 0;
  virtual result_t SetLimits(const QueueLimits& limits) = 0;
};

// Makes a queue into *slot: on sharedPool when one is given (threads and length unused);
// else a direct queue for fewer than 2 threads; else a queue with a pool of its own, made
// through the locator's IThreadPoolFactory with those limits. A queue that *slot held
// before is deleted. Failures (0x80000041 without memory, the locator's or the pool's
// code) leave *slot as it was.
result_t CreateIncomingQueue(IServiceLocator* locator, IThreadPool2* sharedPool, std::uint32_t maxProcessorThreads,
                             std::uint32_t maxRequestQueueLength, IIncomingQueue** slot) noexcept;

}  // namespace oxa::remoting
