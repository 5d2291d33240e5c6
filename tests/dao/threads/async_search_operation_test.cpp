// The asynchronous search operation: completion, waiting, stopping, the listener's calls,
// and an operation that its caller drops while the walk runs.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "dao/async_search_operation_impl.h"
#include "dao/ibookmarks_database.h"
#include "dao/idao.h"
#include "dao/idao_search.h"
#include "dao/itransaction.h"
#include "../dao_test_support.h"
#include "search_test_support.h"

namespace vlt::dao {
namespace {

constexpr int kBookmarks = 200;

std::string NameOf(const IDatabaseEntry& entry) {
    return dynamic_cast<const IBookmark&>(entry).GetName();
}

// A vault with kBookmarks bookmarks named "mark <n>".
class AsyncSearchOperationTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dao = dao_test::OpenDao(m_folder.File("vault.db"), "search");
        const auto transaction = m_dao->CreateTransaction();
        transaction->Begin();
        for (int i = 0; i < kBookmarks; ++i) {
            m_dao->GetBookmarksDatabase()->CreateBookmark("mark " + std::to_string(i), Guid(), Guid());
        }
        transaction->Commit();
        m_search = CreateDaoSearch(m_dao);
    }

    static std::vector<std::string> Heard(const std::vector<SearchResult>& hits) {
        std::vector<std::string> heard;
        for (const SearchResult& hit : hits) heard.push_back(std::to_string(hit.type) + " " + NameOf(*hit.entry));
        return heard;
    }

    vault_test::TempFolder m_folder;
    boost::shared_ptr<IDao> m_dao;
    boost::shared_ptr<IDaoSearch> m_search;
};

// While the worker is held the operation is not completed; once it is, it stays so, its
// hits can be taken any number of times, and a Stop changes nothing.
TEST_F(AsyncSearchOperationTest, CompletionAndResults) {
    search_test::Listener listener(NameOf, true);
    const auto operation = m_search->Search("mark", 0, SearchCategories::Bookmarks, &listener);
    listener.operation = operation.get();
    listener.WaitFirstHit();
    EXPECT_FALSE(operation->IsCompleted());
    EXPECT_FALSE(operation->IsCompleted());
    listener.release.Open();
    operation->Wait();
    EXPECT_TRUE(operation->IsCompleted());
    EXPECT_TRUE(operation->IsCompleted());

    const std::vector<SearchResult> hits = operation->GetResults();
    EXPECT_EQ(hits.size(), static_cast<std::size_t>(kBookmarks));
    EXPECT_EQ(Heard(operation->GetResults()), Heard(hits));
    EXPECT_EQ(listener.Found(), Heard(hits));
    operation->Stop();
    EXPECT_EQ(Heard(operation->GetResults()), Heard(hits));

    // OnSearchFinished came once, after the last hit and before the completion.
    EXPECT_EQ(listener.Finished(), 1);
    EXPECT_FALSE(listener.FoundAfterFinish());
    EXPECT_FALSE(listener.CompletedAtFinish());
}

// Stop ends a running walk before its next entry, returns only once the operation has
// completed, and keeps the hits found until then.
TEST_F(AsyncSearchOperationTest, StopEndsARunningWalk) {
    search_test::Listener listener(NameOf, true);
    // Each hit takes a while, so that an unstopped walk would still be running long after
    // the stop.
    listener.afterHit = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    const auto operation = m_search->Search("mark", 0, SearchCategories::Bookmarks, &listener);
    listener.operation = operation.get();
    listener.WaitFirstHit();

    int finishedWhenStopReturned = -1;
    bool completedWhenStopReturned = false;
    std::thread stopper([&] {
        operation->Stop();
        finishedWhenStopReturned = listener.Finished();
        completedWhenStopReturned = operation->IsCompleted();
    });
    // Let the stop request arrive before the held worker goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listener.release.Open();
    stopper.join();

    EXPECT_EQ(finishedWhenStopReturned, 1);
    EXPECT_TRUE(completedWhenStopReturned);
    const std::vector<SearchResult> hits = operation->GetResults();
    EXPECT_GE(hits.size(), 1u);
    EXPECT_LT(hits.size(), static_cast<std::size_t>(kBookmarks));
    EXPECT_EQ(listener.Found(), Heard(hits));
    EXPECT_EQ(listener.Finished(), 1);
    EXPECT_FALSE(listener.FoundAfterFinish());
}

// An operation that its caller drops is not stopped: the walk completes, the listener
// hears everything, and the operation goes when the worker lets go of it.
TEST_F(AsyncSearchOperationTest, ADroppedOperationFinishesInTheBackground) {
    search_test::Listener listener(NameOf, true);
    auto operation = m_search->Search("mark", 0, SearchCategories::Bookmarks, &listener);
    const boost::weak_ptr<IAsyncSearchOperation> watch = operation;
    listener.WaitFirstHit();
    operation.reset();
    m_search.reset();
    EXPECT_FALSE(watch.expired());
    listener.release.Open();

    listener.WaitFinished();
    while (!watch.expired()) std::this_thread::yield();
    EXPECT_EQ(listener.Found().size(), static_cast<std::size_t>(kBookmarks));
    EXPECT_EQ(listener.Finished(), 1);
}

// No category, or an empty text: a completed operation without hits, the end heard once.
TEST_F(AsyncSearchOperationTest, NothingToWalk) {
    for (const auto& [text, categories] : {std::pair<std::string, std::uint32_t>{"mark", 0},
                                           std::pair<std::string, std::uint32_t>{"", 0x3F}}) {
        search_test::Listener listener(NameOf);
        const auto operation = m_search->Search(text, 0, categories, &listener);
        EXPECT_TRUE(operation->GetResults().empty());
        EXPECT_TRUE(operation->IsCompleted());
        EXPECT_TRUE(listener.Found().empty());
        EXPECT_EQ(listener.Finished(), 1);
    }
    // Without a listener.
    const auto operation = m_search->Search("mark 7", 0, SearchCategories::Bookmarks, nullptr);
    EXPECT_EQ(operation->GetResults().size(), 1u + 10u);  // "mark 7" and "mark 70" to "mark 79"
}

TEST_F(AsyncSearchOperationTest, AnOperationStartsOnce) {
    const auto operation =
        boost::make_shared<AsyncSearchOperationImpl>(m_dao, "mark", 0, SearchCategories::Bookmarks, nullptr);
    operation->Start();
    try {
        operation->Start();
        ADD_FAILURE() << "a second Start succeeded";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "The search operation is already running");
    }
    EXPECT_EQ(operation->GetResults().size(), static_cast<std::size_t>(kBookmarks));

    // Not owned by a shared pointer, it cannot hand its worker a reference, and it can
    // still be destroyed.
    AsyncSearchOperationImpl unowned(m_dao, "mark", 0, SearchCategories::Bookmarks, nullptr);
    EXPECT_THROW(unowned.Start(), boost::bad_weak_ptr);
}

}  // namespace
}  // namespace vlt::dao
