#include "dao/async_search_operation_impl.h"

#include <stdexcept>
#include <utility>

#include <boost/make_shared.hpp>

#include "dao/idao.h"
#include "dao/search_strategies.h"
#include "oxa/system/thread_runnable.h"

namespace vlt::dao {

AsyncSearchOperationImpl::AsyncSearchOperationImpl(boost::shared_ptr<IDao> dao, std::string text,
                                                   std::uint32_t options, std::uint32_t categories,
                                                   ISearchListener* listener)
    : m_stopper(boost::make_shared<SearchStopper>()),
      m_dao(std::move(dao)),
      m_text(std::move(text)),
      m_options(options),
      m_categories(categories),
      m_listener(listener) {}

AsyncSearchOperationImpl::~AsyncSearchOperationImpl() {
    // While the worker runs it holds a reference, so the walk is normally over here. An
    // operation never started has no condition to wait on, and its waits return at once.
    if (!IsCompleted()) {
        m_stopper->Stop();
        m_completed.Wait();
    }
}

void AsyncSearchOperationImpl::Start() {
    if (m_thread.Started()) {
        throw std::logic_error("The search operation is already running");
    }
    boost::shared_ptr<AsyncSearchOperationImpl> self = shared_from_this();
    oxa::result_t result = m_completed.Create(false);
    if (oxa::Succeeded(result)) {
        using Runnable = oxa::detail::ThreadRunnableFn1<unsigned int (*)(boost::shared_ptr<AsyncSearchOperationImpl>),
                                                        boost::shared_ptr<AsyncSearchOperationImpl>>;
        result = m_thread.Start(Runnable::Create(&AsyncSearchOperationImpl::RunSearch, std::move(self)));
    }
    if (oxa::Failed(result)) {
        // No worker will ever signal: complete the operation now, so that no wait on it and
        // not its destruction block for ever.
        m_completed.Set();
        throw std::logic_error("The search operation cannot be started");
    }
}

unsigned int AsyncSearchOperationImpl::RunSearch(boost::shared_ptr<AsyncSearchOperationImpl> operation) {
    // The operation has no channel for errors: a failure ends the walk, the hits found
    // until then stay, and the operation completes as after a stop.
    try {
        operation->Execute();
    } catch (...) {
    }
    if (operation->m_listener) {
        try {
            operation->m_listener->OnSearchFinished();
        } catch (...) {
        }
    }
    operation->m_completed.Set();
    return 0;
}

template <class Strategy, class Database>
void AsyncSearchOperationImpl::RunStrategy(const boost::shared_ptr<Database>& database) {
    Strategy strategy(m_stopper, m_listener, database);
    try {
        strategy.Run(m_text, m_options);
    } catch (...) {
        m_hits.insert(m_hits.end(), strategy.GetHits().begin(), strategy.GetHits().end());
        throw;
    }
    m_hits.insert(m_hits.end(), strategy.GetHits().begin(), strategy.GetHits().end());
}

void AsyncSearchOperationImpl::Execute() {
    m_hits.clear();
    if (m_categories & SearchCategories::Accounts) {
        RunStrategy<AccountsSearchStrategy>(m_dao->GetAccountsDatabase());
    }
    if (m_categories & SearchCategories::Bookmarks) {
        RunStrategy<BookmarksSearchStrategy>(m_dao->GetBookmarksDatabase());
    }
    if (m_categories & SearchCategories::SecureMemos) {
        RunStrategy<SecureMemosSearchStrategy>(m_dao->GetSecureMemosDatabase());
    }
    if (m_categories & SearchCategories::Identities) {
        RunStrategy<IdentitiesSearchStrategy>(m_dao->GetIdentitiesDatabase());
    }
    if (m_categories & SearchCategories::Addresses) {
        RunStrategy<AddressesSearchStrategy>(m_dao->GetAddressesDatabase());
    }
    if (m_categories & SearchCategories::BankCards) {
        RunStrategy<BankCardsSearchStrategy>(m_dao->GetBankCardsDatabase());
    }
}

bool AsyncSearchOperationImpl::IsCompleted() {
    return m_completed.Wait(0) == oxa::sOk;
}

std::vector<SearchResult> AsyncSearchOperationImpl::GetResults() {
    Wait();
    return m_hits;
}

void AsyncSearchOperationImpl::Stop() {
    if (IsCompleted()) {
        return;
    }
    m_stopper->Stop();
    Wait();
}

void AsyncSearchOperationImpl::Wait() {
    m_completed.Wait();
}

}  // namespace vlt::dao
