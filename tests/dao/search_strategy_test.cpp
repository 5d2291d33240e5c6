#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/dao_exceptions.h"
#include "dao/search_strategies.h"

namespace vlt::dao {
namespace {

// An entry with a name only; nothing else of it is used by a walk.
class NamedEntry final : public IDatabaseEntry {
public:
    explicit NamedEntry(std::string name) : name(std::move(name)) {}
    const std::string name;

    bool HasKeyValue(const std::string&) const override { return false; }
    std::string GetKeyValue(const std::string&, const std::string& defaultValue) const override {
        return defaultValue;
    }
    std::vector<std::pair<std::string, std::string>> GetKeyValues() const override { return {}; }
    void SetKeyValue(const std::string&, const std::string&) override {}
    void RemoveKeyValue(const std::string&) override {}
    Guid GetGuid() const override { return Guid(); }
    void SetDeleted(bool) override {}
    bool IsDeleted() const override { return false; }
    void SetSynchronized(bool) override {}
    bool IsSynchronized() const override { return false; }
    PosixTime GetModifiedTime() const override { return PosixTime(); }
    void SetModifiedTime(const PosixTime&) override {}
    PosixTime GetDeletedTime() const override { return PosixTime(); }
    void Flush() override {}
    void Delete() override {}
};

Guid GuidOf(int index) {
    Guid guid{};
    guid.data[15] = static_cast<std::uint8_t>(index);
    return guid;
}

// Walks two lists of named entries, testing the name. An entry's name says how its load
// behaves: "gone" loads empty, "broken" throws, "stop" sets the stop flag while it loads.
class TwoListStrategy final : public BasicDatabaseSearchStrategy {
public:
    TwoListStrategy(boost::shared_ptr<SearchStopper> stopper, ISearchListener* listener,
                    std::vector<std::vector<std::string>> lists)
        : BasicDatabaseSearchStrategy(stopper, listener), m_stopper(stopper), m_lists(std::move(lists)) {}

    void Run(const std::string& text, std::uint32_t options) override {
        for (std::size_t i = 0; i < m_lists.size(); ++i) {
            const bool goOn = Walk([&] { return List(i); }, [&](const Guid& guid) { return Load(guid); },
                                   [&](const NamedEntry& entry) {
                                       return HitIf(entry.name.find(text) != std::string::npos,
                                                    static_cast<SearchObjectType::Type>(i));
                                   });
            if (!goOn) return;
        }
    }

    std::vector<std::string> calls;

private:
    std::vector<Guid> List(std::size_t list) {
        calls.push_back("list " + std::to_string(list));
        std::vector<Guid> guids;
        for (const std::string& name : m_lists[list]) {
            m_names[guids.size() + 16 * list] = name;
            guids.push_back(GuidOf(static_cast<int>(guids.size() + 16 * list)));
        }
        return guids;
    }

    boost::shared_ptr<NamedEntry> Load(const Guid& guid) {
        const std::string& name = m_names.at(guid.data[15]);
        calls.push_back("load " + name);
        if (name == "gone") return {};
        if (name == "broken") throw DaoCipherException();
        if (name.rfind("stop", 0) == 0) m_stopper->Stop();
        return boost::make_shared<NamedEntry>(name);
    }

    boost::shared_ptr<SearchStopper> m_stopper;
    std::vector<std::vector<std::string>> m_lists;
    std::map<int, std::string> m_names;
};

class RecordingListener final : public ISearchListener {
public:
    void OnEntryFound(const boost::shared_ptr<IDatabaseEntry>& entry, SearchObjectType::Type type) override {
        heard.push_back(std::to_string(type) + " " + static_cast<const NamedEntry&>(*entry).name);
        if (throwOnFound) throw std::runtime_error("listener failed");
    }
    void OnSearchFinished() override { heard.push_back("finished"); }

    std::vector<std::string> heard;
    bool throwOnFound = false;
};

std::vector<std::string> Names(const std::vector<SearchResult>& hits) {
    std::vector<std::string> names;
    for (const SearchResult& hit : hits) {
        names.push_back(std::to_string(hit.type) + " " + static_cast<const NamedEntry&>(*hit.entry).name);
    }
    return names;
}

using Lines = std::vector<std::string>;

// An entry that is gone by its load, or fails to load or to give its fields, is passed
// over; the walk goes on with the next, and the listener hears each hit once, in order.
TEST(SearchStrategyTest, EntriesThatDoNotLoadArePassedOver) {
    auto stopper = boost::make_shared<SearchStopper>();
    RecordingListener listener;
    TwoListStrategy strategy(stopper, &listener, {{"x-one", "gone", "broken", "other", "x-two"}, {"x-three"}});
    strategy.Run("x-", 0);
    EXPECT_EQ(Names(strategy.GetHits()), (Lines{"0 x-one", "0 x-two", "1 x-three"}));
    EXPECT_EQ(listener.heard, (Lines{"0 x-one", "0 x-two", "1 x-three"}));
    EXPECT_EQ(strategy.calls, (Lines{"list 0", "load x-one", "load gone", "load broken", "load other", "load x-two",
                                     "list 1", "load x-three"}));
}

// The flag is read before every list and every entry: the entry being tested when it is
// set is finished, nothing after it is loaded and no later list is taken.
TEST(SearchStrategyTest, TheStopFlagEndsTheWalkBeforeTheNextEntry) {
    auto stopper = boost::make_shared<SearchStopper>();
    TwoListStrategy strategy(stopper, nullptr, {{"x-one", "stop x", "x-two"}, {"x-three"}});
    strategy.Run("x", 0);
    EXPECT_EQ(Names(strategy.GetHits()), (Lines{"0 x-one", "0 stop x"}));
    EXPECT_EQ(strategy.calls, (Lines{"list 0", "load x-one", "load stop x"}));

    TwoListStrategy stoppedBefore(stopper, nullptr, {{"x-one"}});
    stoppedBefore.Run("x", 0);
    EXPECT_TRUE(stoppedBefore.GetHits().empty());
    EXPECT_TRUE(stoppedBefore.calls.empty());
}

// A listener that throws ends the walk with its exception; the hit it was told of is kept.
TEST(SearchStrategyTest, AListenerFailureEndsTheWalk) {
    auto stopper = boost::make_shared<SearchStopper>();
    RecordingListener listener;
    listener.throwOnFound = true;
    TwoListStrategy strategy(stopper, &listener, {{"x-one", "x-two"}});
    EXPECT_THROW(strategy.Run("x", 0), std::runtime_error);
    EXPECT_EQ(Names(strategy.GetHits()), (Lines{"0 x-one"}));
    EXPECT_EQ(strategy.calls, (Lines{"list 0", "load x-one"}));
}

}  // namespace
}  // namespace vlt::dao
