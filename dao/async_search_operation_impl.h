#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/iasync_search_operation.h"
#include "dao/search_stopper.h"
#include "dao/search_types.h"
#include "oxa/system/event.h"
#include "oxa/system/thread.h"

namespace vlt::dao {

class IDao;

// One search: the walk over the record databases of its data-access object, on a worker
// thread of its own. The worker holds a reference to the operation until the walk, the
// listener's OnSearchFinished and the completion signal are done, so the caller may drop
// the operation at any time; the last one to let go destroys it (the worker thread itself,
// when the caller went first). Made only with boost::make_shared, then started once.
class AsyncSearchOperationImpl : public IAsyncSearchOperation,
                                 public boost::enable_shared_from_this<AsyncSearchOperationImpl> {
public:
    AsyncSearchOperationImpl(boost::shared_ptr<IDao> dao, std::string text, std::uint32_t options,
                             std::uint32_t categories, ISearchListener* listener);
    // Stops and waits for a walk that is still running (only when the worker is not the
    // one destroying it), then waits for the worker thread to end.
    ~AsyncSearchOperationImpl();
    AsyncSearchOperationImpl(const AsyncSearchOperationImpl&) = delete;
    AsyncSearchOperationImpl& operator=(const AsyncSearchOperationImpl&) = delete;

    // Starts the walk on a new worker thread. std::logic_error "The search operation is
    // already running" on a second call; boost::bad_weak_ptr when the operation is not
    // owned by a shared pointer; std::logic_error "The search operation cannot be started"
    // when the completion event or the thread cannot be made, and the operation is then
    // completed with no hits.
    void Start();

    bool IsCompleted() override;
    std::vector<SearchResult> GetResults() override;
    void Stop() override;
    void Wait() override;

private:
    // The worker's body: the walk, then the listener's OnSearchFinished, then the signal.
    static unsigned int RunSearch(boost::shared_ptr<AsyncSearchOperationImpl> operation);
    // The walk over the selected categories in their fixed order.
    void Execute();
    // Walks one category with a new strategy and appends its hits, also those found before
    // a failure ended the walk.
    template <class Strategy, class Database>
    void RunStrategy(const boost::shared_ptr<Database>& database);

    oxa::detail::Thread m_thread;
    oxa::detail::Event m_completed;
    boost::shared_ptr<SearchStopper> m_stopper;
    boost::shared_ptr<IDao> m_dao;
    std::string m_text;
    std::uint32_t m_options;
    std::uint32_t m_categories;
    ISearchListener* m_listener;
    std::vector<SearchResult> m_hits;
};

}  // namespace vlt::dao
