#include "bl/exception_dispatching.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "code_contracts/pointer_contracts.h"
#include "oxa/rtl/exception.h"
#include "support/service_locator.h"

namespace {

using oxa::ITracer;

// What ManageContextException answers for the exception that thrower throws.
oxa::result_t Report(oxa::IServiceLocator* locator, const std::function<void()>& thrower) {
    try {
        thrower();
    } catch (...) {
        return vlt::bl::ManageContextException(locator, "Context::Method");
    }
    return 0;
}

TEST(ManageContextException, TracesTheExceptionByKindAndAnswersItsCode) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        oxa::result_t code;
        std::string linePrefix;
    };
    int* nothing = nullptr;
    const std::vector<Case> cases = {
        {"result code", [] { throw oxa::CheckResultFailedException("f", 1, oxa::eInvalidState); }, oxa::eInvalidState,
         "bl\tContext::Method() CheckResultFailedException"},
        {"interface", [] { throw oxa::GetInterfaceException(0x1234, "f", 2, oxa::eNoInterface); }, oxa::eNoInterface,
         "bl\tContext::Method() GetInterfaceException"},
        {"framework", [] { throw oxa::CheckFailedException("f", 3); }, oxa::eFail,
         "bl\tContext::Method() oxa::Exception CheckFailedException"},
        {"standard", [] { throw std::logic_error("local database is locked"); }, oxa::eFail,
         "bl\tContext::Method() std::exception local database is locked"},
        {"contract", [&] { CODE_CONTRACTS_NOT_NULL(nothing, code_contracts::RequireViolationException); }, oxa::eFail,
         "bl\tContext::Method() std::exception Contract Violation! Violated argument 'nothing'"},
        {"other", [] { throw 7; }, oxa::eFail, "bl\tContext::Method() Unknown exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oxa::test::ServiceLocator locator;
        EXPECT_EQ(Report(&locator, c.thrower), c.code);
        const auto lines = locator.tracer.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(c.linePrefix, 0), 0u) << lines[0];
        EXPECT_EQ(locator.tracer.lineLevels[0], ITracer::kError);
        EXPECT_EQ(locator.tracer.refs.load(), 0);
    }
}

TEST(ManageContextException, AnswersTheCodeWhenTheLevelIsFilteredOut) {
    oxa::test::ServiceLocator locator;
    locator.tracer.refuseAll = true;
    EXPECT_EQ(Report(&locator, [] { throw oxa::CheckResultFailedException("f", 1, oxa::eNotFound); }), oxa::eNotFound);
    EXPECT_TRUE(locator.tracer.Lines().empty());
}

TEST(ManageContextException, WithoutATracerTheLookupFailureLeaves) {
    oxa::test::ServiceLocator locator;
    locator.serveTracer = false;
    try {
        Report(&locator, [] { throw std::runtime_error("x"); });
        ADD_FAILURE() << "no exception";
    } catch (const oxa::CheckResultFailedException& e) {
        EXPECT_EQ(e.Code(), oxa::eNoInterface);
    }
}

}  // namespace
