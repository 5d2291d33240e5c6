#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dao/new_guid.h"

namespace {

// Threads that race to the generator's first use and keep drawing get version-4 GUIDs,
// none twice.
TEST(NewGuidThreads, ConcurrentDrawsAreValidAndDistinct) {
    constexpr int kThreads = 8;
    constexpr int kDraws = 500;
    std::vector<std::vector<vlt::dao::Guid>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kDraws; ++i) drawn[t].push_back(vlt::dao::NewGuid());
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<vlt::dao::Guid> all;
    for (const auto& guids : drawn) {
        for (const vlt::dao::Guid& guid : guids) {
            EXPECT_EQ(guid.version(), vlt::dao::Guid::version_random_number_based);
            all.insert(guid);
        }
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kDraws));
}

}  // namespace
