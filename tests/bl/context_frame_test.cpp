// The two frames of the entity contexts' methods: the guarded one (entry line, every failure
// answered as a traced result code) and the plain one (0x8000006a without a database,
// otherwise the operation's answer and its exceptions unchanged).
#include "bl/guarded_context_frame.h"
#include "bl/plain_context_frame.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "code_contracts/pointer_contracts.h"
#include "support/service_locator.h"

namespace {

using oxa::ITracer;

// What the guarded frame asks of a context.
struct Context {
    explicit Context(oxa::test::ServiceLocator& locator) : locator(locator) {}
    ITracer* GetTracer() const { return &locator.tracer; }
    oxa::IServiceLocator* GetServiceLocator() const { return &locator; }
    oxa::test::ServiceLocator& locator;
};

TEST(GuardedContextFrame, AnswersWhatTheBodyAnswersOrRaises) {
    const boost::shared_ptr<int> none;
    const auto some = boost::make_shared<int>(5);
    int* nothing = nullptr;
    struct Case {
        const char* name;
        std::function<oxa::result_t()> body;
        oxa::result_t answer;
        std::string failureLine;  // empty: no failure line
    };
    const std::vector<Case> cases = {
        {"success", [] { return oxa::sOk; }, oxa::sOk, ""},
        {"own success code", [] { return oxa::sFalse; }, oxa::sFalse, ""},
        {"no database", [&] { return *vlt::bl::RequireDatabase(none) == 5 ? oxa::sOk : oxa::eFail; }, oxa::eInvalidState,
         "bl\tThings::Get() CheckResultFailedException"},
        {"database", [&] { return *vlt::bl::RequireDatabase(some) == 5 ? oxa::sOk : oxa::eFail; }, oxa::sOk, ""},
        {"own failure", []() -> oxa::result_t { vlt::bl::Fail(oxa::eInvalidArgument); }, oxa::eInvalidArgument,
         "bl\tThings::Get() CheckResultFailedException"},
        {"failed operation", [] {
             vlt::bl::ThrowIfFailed(oxa::eNotFound);
             return oxa::sOk;
         },
         oxa::eFail, "bl\tThings::Get() CheckResultFailedException"},
        {"operation answering a success code", [] {
             vlt::bl::ThrowIfFailed(oxa::sFalse);
             return oxa::sOk;
         },
         oxa::sOk, ""},
        {"contract", [&] {
             CODE_CONTRACTS_NOT_NULL(nothing, code_contracts::RequireViolationException);
             return oxa::sOk;
         },
         oxa::eFail, "bl\tThings::Get() std::exception Contract Violation!"},
        {"record layer", []() -> oxa::result_t { throw std::runtime_error("disk gone"); }, oxa::eFail,
         "bl\tThings::Get() std::exception disk gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oxa::test::ServiceLocator locator;
        const Context context(locator);
        const int line = __LINE__ + 1;
        EXPECT_EQ(vlt::bl::RunGuarded(context, VLT_BL_TRACE_SITE, "Things::Get", c.body), c.answer);
        const auto lines = locator.tracer.Lines();
        ASSERT_EQ(lines.size(), c.failureLine.empty() ? 1u : 2u);
        EXPECT_EQ(lines[0], "bl\t[context_frame_test.cpp:" + std::to_string(line) + "] Things::Get");
        EXPECT_EQ(locator.tracer.lineLevels[0], ITracer::kDebug);
        if (c.failureLine.empty()) continue;
        EXPECT_EQ(lines[1].rfind(c.failureLine, 0), 0u) << lines[1];
        EXPECT_EQ(locator.tracer.lineLevels[1], ITracer::kError);
    }
}

TEST(GuardedContextFrame, FailureNameAndFilteredLevels) {
    oxa::test::ServiceLocator locator;
    const Context context(locator);
    const auto fail = []() -> oxa::result_t { vlt::bl::Fail(oxa::eNotFound); };
    EXPECT_EQ(vlt::bl::RunGuarded(context, VLT_BL_TRACE_SITE, "Things::Things", fail, "Things::Find"), oxa::eNotFound);
    auto lines = locator.tracer.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("] Things::Things"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("bl\tThings::Find() ", 0), 0u) << lines[1];

    locator.tracer.Clear();
    EXPECT_EQ(vlt::bl::RunGuardedWithoutEntryTrace(context, "Things::Find", fail), oxa::eNotFound);
    lines = locator.tracer.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("bl\tThings::Find() ", 0), 0u) << lines[0];

    // A tracer that takes no line changes no answer.
    locator.tracer.Clear();
    locator.tracer.refuseAll = true;
    EXPECT_EQ(vlt::bl::RunGuarded(context, VLT_BL_TRACE_SITE, "Things::Get", fail), oxa::eNotFound);
    EXPECT_EQ(vlt::bl::RunGuarded(context, VLT_BL_TRACE_SITE, "Things::Get", [] { return oxa::sOk; }), oxa::sOk);
    EXPECT_TRUE(locator.tracer.Lines().empty());
}

TEST(PlainContextFrame, AnswersTheOperationUnchanged) {
    int calls = 0;
    const auto operation = [&](const boost::shared_ptr<int>& database) {
        ++calls;
        if (*database < 0) throw std::runtime_error("broken");
        return *database == 0 ? oxa::eNotFound : oxa::sOk;
    };
    EXPECT_EQ(vlt::bl::RunOnDatabase(boost::shared_ptr<int>(), operation), oxa::eInvalidState);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(vlt::bl::RunOnDatabase(boost::make_shared<int>(1), operation), oxa::sOk);
    EXPECT_EQ(vlt::bl::RunOnDatabase(boost::make_shared<int>(0), operation), oxa::eNotFound);
    EXPECT_THROW(vlt::bl::RunOnDatabase(boost::make_shared<int>(-1), operation), std::runtime_error);
    EXPECT_EQ(calls, 3);
}

}  // namespace
