// A gate that threads wait at until another thread opens it; it stays open. An Open that
// comes before the Pass is not lost.
#pragma once

#include <condition_variable>
#include <mutex>

namespace oxa::test {

class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

}  // namespace oxa::test
