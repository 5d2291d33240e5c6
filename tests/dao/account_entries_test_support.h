#pragma once

// The fixture of the accounts family's entry tests: the two-connection list of
// query_test::VaultPair (an in-memory working connection over a vault file), the family's
// lists of a notification center, a journal, and checks of the
// stamp that every setter leaves.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "dao/column_text.h"
#include "dao/idatabase_entry.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "entry_test_support.h"
#include "query_test_support.h"

namespace account_test {

using vlt::dao::NotificationCenter;
using entry_test::RowsOf;

// GUID texts of the tests (lower case, as stored).
inline const std::string kGuidA = "11111111-2222-4333-8444-555555555555";
inline const std::string kGuidB = "22222222-3333-4444-8555-666666666666";
inline const std::string kGuidC = "33333333-4444-4555-8666-777777777777";
inline const std::string kGuidD = "44444444-5555-4666-8777-888888888888";
inline const std::string kParent = "99999999-aaaa-4bbb-8ccc-dddddddddddd";

inline vlt::dao::Guid G(const std::string& text) { return vlt::dao::StringToGuid(text); }

class AccountEntries : public query_test::VaultPair {
protected:
    void SetUp() override {
        VaultPair::SetUp();
        m_journal = boost::make_shared<vlt::dao::Journal>();
    }

    // List N of the center with recorder subscribed to it (ordinary, every source).
    template <std::size_t N, typename Recorder>
    const boost::shared_ptr<NotificationCenter::ListType<N>>& ListHeardBy(Recorder& recorder) {
        m_center.List<N>()->Subscribe(&recorder, nullptr, false);
        return m_center.List<N>();
    }

    // The connection list of the file connection alone: what a data-access object without a
    // working copy sees.
    vlt::dao::ConnectionList FileOnly() const { return {m_file}; }

    NotificationCenter m_center;
    boost::shared_ptr<vlt::dao::Journal> m_journal;
};

// A time long before any test runs.
inline const boost::posix_time::ptime kLongAgo(boost::gregorian::date(2001, 2, 3), boost::posix_time::seconds(4));

// Calls each setter on an entry that is synchronized and was modified long ago, and expects
// it to leave the entry not synchronized and modified now.
inline void ExpectEachSetterStamps(vlt::dao::IDatabaseEntry& entry,
                                   const std::vector<std::pair<const char*, std::function<void()>>>& setters) {
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        entry.SetSynchronized(true);
        entry.SetModifiedTime(kLongAgo);
        const boost::posix_time::ptime before = boost::posix_time::second_clock::universal_time();
        set();
        const boost::posix_time::ptime after = boost::posix_time::second_clock::universal_time();
        EXPECT_FALSE(entry.IsSynchronized());
        EXPECT_GE(entry.GetModifiedTime(), before);
        EXPECT_LE(entry.GetModifiedTime(), after);
    }
}

}  // namespace account_test
