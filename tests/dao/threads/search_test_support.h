#pragma once

// A search listener for the record search tests: it records what it hears, can hold the
// worker at its first hit until the test lets it go, and tells when the walk is over.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/iasync_search_operation.h"
#include "dao/search_types.h"
#include "oxa/system/event.h"
#include "../../support/gate.h"

namespace search_test {

class Listener final : public vlt::dao::ISearchListener {
public:
    // label(entry) names a hit in what the listener records.
    using Label = std::function<std::string(const vlt::dao::IDatabaseEntry&)>;

    explicit Listener(Label label, bool holdFirstHit = false) : m_label(std::move(label)), m_hold(holdFirstHit) {
        m_finishedEvent.Create(false);
        m_firstHitEvent.Create(false);
    }

    void OnEntryFound(const boost::shared_ptr<vlt::dao::IDatabaseEntry>& entry,
                      vlt::dao::SearchObjectType::Type type) override {
        bool first;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            first = m_found.empty();
            m_found.push_back(std::to_string(type) + " " + m_label(*entry));
            if (m_finished != 0) m_foundAfterFinish = true;
        }
        if (first) {
            m_firstHitEvent.Set();
            if (m_hold) release.Pass();
        }
        if (afterHit) afterHit();
    }

    void OnSearchFinished() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_finished;
            m_completedAtFinish = operation && operation->IsCompleted();
        }
        m_finishedEvent.Set();
    }

    std::vector<std::string> Found() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_found;
    }
    int Finished() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished;
    }
    bool FoundAfterFinish() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_foundAfterFinish;
    }
    bool CompletedAtFinish() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_completedAtFinish;
    }
    void WaitFirstHit() { m_firstHitEvent.Wait(); }
    void WaitFinished() { m_finishedEvent.Wait(); }

    // Opened by the test to let a held worker go on.
    oxa::test::Gate release;
    // Asked at OnSearchFinished whether the operation already counts as completed.
    vlt::dao::IAsyncSearchOperation* operation = nullptr;
    // Called on the worker after each hit was recorded.
    std::function<void()> afterHit;

private:
    Label m_label;
    bool m_hold;
    std::mutex m_mutex;
    std::vector<std::string> m_found;
    int m_finished = 0;
    bool m_foundAfterFinish = false;
    bool m_completedAtFinish = false;
    oxa::detail::Event m_firstHitEvent;
    oxa::detail::Event m_finishedEvent;
};

}  // namespace search_test
