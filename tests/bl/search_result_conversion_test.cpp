#include "bl/search_result_conversion.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_tracer.h"

namespace {

using vlt::dao::SearchObjectType;
using vlt::dao::SearchResult;

// An element that counts the living copies of itself, to see a partly built result freed.
struct Element {
    explicit Element(std::string n) : name(std::move(n)) { ++alive; }
    Element(const Element& other) : name(other.name) { ++alive; }
    Element& operator=(const Element&) = default;
    ~Element() { --alive; }
    std::string name;
    static int alive;
};
int Element::alive = 0;

// A selection of the lists the test looks at.
struct Selection {
    std::vector<Element> webAccounts;
    std::vector<Element> appAccounts;
    std::vector<Element> groups;
    std::vector<Element> logins;
    std::vector<Element> memos;
    std::vector<Element> identities;
};

// An engine whose converters note the kind they were given; the kind named in failAt makes
// its converter throw.
class Engine {
public:
    static void ConvertWebAccount(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.webAccounts, i); }
    static void ConvertAppAccount(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.appAccounts, i); }
    static void ConvertWebAccountGroup(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.groups, i); }
    static void ConvertAppAccountGroup(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.groups, i); }
    static void ConvertLogin(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.logins, i); }
    static void ConvertSecureMemo(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.memos, i); }
    static void ConvertSecureMemoGroup(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.groups, i); }
    static void ConvertIdentityRecord(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.identities, i); }
    static void ConvertIdentitySection(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.identities, i); }
    static void ConvertIdentity(Engine& e, const SearchResult& i, Selection& s) { e.Put(s.identities, i); }

    int calls = 0;
    int failAt = -1;

private:
    void Put(std::vector<Element>& list, const SearchResult& item) {
        if (++calls == failAt) throw std::runtime_error("conversion failed");
        list.emplace_back(std::to_string(item.type) + "#" + std::to_string(calls));
    }
};

SearchResult Item(std::int32_t kind) { return SearchResult{{}, static_cast<SearchObjectType::Type>(kind)}; }

std::vector<std::string> Names(const std::vector<Element>& list) {
    std::vector<std::string> names;
    for (const Element& e : list) names.push_back(e.name);
    return names;
}

class SearchResultConversion : public ::testing::Test {
protected:
    Selection Convert(const std::vector<SearchResult>& items) {
        return vlt::bl::ConvertSearchResults<Selection>(m_engine, &m_tracer, items);
    }
    Engine m_engine;
    oxa::test::RecordingTracer m_tracer;
};

// Each kind goes to its converter, in the order found; nothing else is merged or dropped.
TEST_F(SearchResultConversion, KindsReachTheirConvertersInTheOrderFound) {
    EXPECT_TRUE(Names(Convert({}).webAccounts).empty());
    EXPECT_TRUE(m_tracer.lines.empty());

    const Selection s = Convert({Item(0), Item(7), Item(0), Item(1), Item(2), Item(3), Item(8), Item(4), Item(11),
                                 Item(10), Item(9), Item(0)});
    EXPECT_EQ(Names(s.webAccounts), (std::vector<std::string>{"0#1", "0#3", "0#12"}));
    EXPECT_EQ(Names(s.memos), std::vector<std::string>{"7#2"});
    EXPECT_EQ(Names(s.appAccounts), std::vector<std::string>{"1#4"});
    EXPECT_EQ(Names(s.groups), (std::vector<std::string>{"2#5", "3#6", "8#7"}));
    EXPECT_EQ(Names(s.logins), std::vector<std::string>{"4#8"});
    EXPECT_EQ(Names(s.identities), (std::vector<std::string>{"11#9", "10#10", "9#11"}));
    EXPECT_TRUE(m_tracer.lines.empty());
}

// Bookmarks, addresses and bank cards are left out with a line each, kinds outside the
// table with another; the items around them are converted all the same.
TEST_F(SearchResultConversion, UnsupportedAndUnexpectedKindsAreTracedAndSkipped) {
    const Selection s = Convert({Item(5), Item(0), Item(6), Item(12), Item(13), Item(14), Item(15), Item(16),
                                 Item(17), Item(18), Item(-1), Item(0)});
    EXPECT_EQ(Names(s.webAccounts), (std::vector<std::string>{"0#1", "0#2"}));
    std::vector<std::string> expected;
    for (int kind : {5, 6, 12, 13, 14, 15, 16, 17}) {
        expected.push_back("ConvertUnsupported object of type " + std::to_string(kind));
    }
    expected.push_back("ConvertUnexpected object of type 18");
    expected.push_back("ConvertUnexpected object of type -1");
    EXPECT_EQ(m_tracer.lines, expected);
    for (const oxa::ITracer::TraceLevel level : m_tracer.lineLevels) EXPECT_EQ(level, oxa::ITracer::kError);
    EXPECT_EQ(m_tracer.refs.load(), 0) << "every tracer reference given back";

    // With the level filtered out, or no tracer at all, the items go without a line.
    m_tracer.Clear();
    m_tracer.refuseAll = true;
    EXPECT_TRUE(Names(Convert({Item(5), Item(15), Item(40)}).webAccounts).empty());
    EXPECT_TRUE(m_tracer.lines.empty());
    const Selection untraced = vlt::bl::ConvertSearchResults<Selection>(m_engine, nullptr, {Item(6), Item(1)});
    EXPECT_EQ(untraced.appAccounts.size(), 1u);
}

// A converter that throws ends the conversion: the elements converted so far are freed and
// the exception reaches the caller.
TEST_F(SearchResultConversion, AConverterExceptionEndsTheConversion) {
    m_engine.failAt = 3;
    EXPECT_THROW(Convert({Item(0), Item(7), Item(1), Item(0)}), std::runtime_error);
    EXPECT_EQ(m_engine.calls, 3) << "the fourth item is not converted";
    EXPECT_EQ(Element::alive, 0);
}

}  // namespace
