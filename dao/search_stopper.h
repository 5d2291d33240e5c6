#pragma once

#include <atomic>
#include <cstdint>

namespace vlt::dao {

// The stop flag of one search operation, shared by the operation and the walk: set once by
// any thread, read by the worker before every entity.
class SearchStopper {
public:
    // Asks the walk to stop; the flag is never reset.
    void Stop() noexcept { m_stop.exchange(1); }
    bool IsStopped() const noexcept { return m_stop.load() != 0; }

private:
    std::atomic<std::int32_t> m_stop{0};
};

}  // namespace vlt::dao
