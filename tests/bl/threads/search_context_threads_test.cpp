// Searches from several threads at once through one search context: each runs its own
// data-access search and builds its own selection, while another thread reads memos.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../database_context_fixture.h"
#include "bl/isearch_context.h"
#include "bl/isecure_memo_context.h"
#include "dao/isecure_memos_database.h"
#include "dao/vault_schema.h"

namespace {

using bl_test::Utf16;
using vlt::bl::IDatabaseContext;

class SearchContextThreads : public bl_test::DatabaseContextFixture {};

TEST_F(SearchContextThreads, ConcurrentSelectsEachGetTheWholeSelection) {
    OnVault([&](const bl_test::DaoPtr& dao) {
        const auto database = dao->GetSecureMemosDatabase();
        for (const char* name : {"zebra one", "Zebra two", "horse"}) {
            database->CreateSecureMemo(name, vlt::dao::RootSecureMemoGroupGuid(), vlt::dao::Guid{});
        }
    });
    const auto search = Get(&IDatabaseContext::GetSearchContext);
    const auto memos = Get(&IDatabaseContext::GetSecureMemoContext);

    constexpr int kThreads = 4;
    constexpr int kRounds = 5;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                vlt::bl::entity::Selection selection;
                if (search->Select(Utf16("ZEBRA"), selection) != 0 || selection.memos.size() != 2) ++wrong;
            }
        });
    }
    threads.emplace_back([&] {
        for (int round = 0; round < kRounds; ++round) {
            oxa::types::vector_t<vlt::bl::entity::SecureMemoEntity> list;
            if (memos->GetAllSecureMemos(list) != 0 || list.size() != 3) ++wrong;
        }
    });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
