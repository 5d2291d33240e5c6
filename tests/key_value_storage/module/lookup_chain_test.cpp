// The stop rule of the module's chain of class-id lookups: the first answer other than
// 0x80000043 ends the search, whatever it is; arguments pass through unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "ostrin_class_tables.h"

namespace {

std::vector<int> g_calls;
oxa::IServiceLocator* const kLocator = reinterpret_cast<oxa::IServiceLocator*>(0x1000);
oxa::IObjectFactory* const kFactory = reinterpret_cast<oxa::IObjectFactory*>(0x2000);
constexpr oxa::clsid_t kClsid = 0xabcdef01u;

template <int N, oxa::result_t Answer>
oxa::result_t Lookup(oxa::IServiceLocator* locator, oxa::clsid_t clsid, oxa::IObjectFactory** out) {
  g_calls.push_back(N);
  EXPECT_EQ(locator, kLocator);
  EXPECT_EQ(clsid, kClsid);
  if (Answer == oxa::eNotImplemented)
    *out = nullptr;
  else if (Answer >= 0)
    *out = kFactory;
  return Answer;
}

constexpr oxa::result_t kDecline = oxa::eNotImplemented;

struct Case {
  const char* what;
  std::vector<ostrin::ClassIdLookupRow> rows;
  oxa::result_t expected;
  std::vector<int> calls;
  oxa::IObjectFactory* out;
};

TEST(LookupChain, FirstAnswerOtherThanNotImplementedEndsTheSearch) {
  oxa::IObjectFactory* const untouched = reinterpret_cast<oxa::IObjectFactory*>(0x3000);
  const std::vector<Case> cases = {
      {"all decline",
       {{"a", Lookup<1, kDecline>, true}, {"b", Lookup<2, kDecline>, true}, {"c", Lookup<3, kDecline>, true}},
       kDecline,
       {1, 2, 3},
       nullptr},
      {"second serves",
       {{"a", Lookup<1, kDecline>, true}, {"b", Lookup<2, oxa::sOk>, true}, {"c", Lookup<3, oxa::sOk>, true}},
       oxa::sOk,
       {1, 2},
       kFactory},
      {"first fails",
       {{"a", Lookup<1, oxa::eOutOfMemory>, true}, {"b", Lookup<2, oxa::sOk>, true}},
       oxa::eOutOfMemory,
       {1},
       untouched},
      {"a success other than 0",
       {{"a", Lookup<1, kDecline>, true}, {"b", Lookup<2, oxa::sFalse>, true}, {"c", Lookup<3, oxa::sOk>, true}},
       oxa::sFalse,
       {1, 2},
       kFactory},
      {"no rows", {}, kDecline, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    oxa::IObjectFactory* out = untouched;
    EXPECT_EQ(ostrin::AskLookups(c.rows.data(), c.rows.size(), kLocator, kClsid, &out), c.expected);
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(out, c.out);
  }

  g_calls.clear();
  const ostrin::ClassIdLookupRow one[] = {{"a", Lookup<1, oxa::sOk>, true}};
  EXPECT_EQ(ostrin::AskLookups(one, 1, kLocator, kClsid, nullptr), oxa::eInvalidArgument);
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
