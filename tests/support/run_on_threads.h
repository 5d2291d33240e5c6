// Runs one body on several threads that all start it together, for the tests that make
// threads race over one object.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace oxa::test {

// Calls body(t) for t in [0, count), each on its own thread; the threads wait until all of
// them exist, and the call returns once every body has.
template <class Body>
void RunOnThreads(int count, Body body) {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      body(t);
    });
  go = true;
  for (std::thread& thread : threads) thread.join();
}

}  // namespace oxa::test
