// The checks on integral values, texts and framework result codes.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "code_contracts/integral_contracts.h"
#include "code_contracts/result_contracts.h"
#include "code_contracts/string_contracts.h"

namespace {

using code_contracts::ContractViolationException;
using code_contracts::InvariantViolationException;
using code_contracts::RequireViolationException;
using code_contracts::StringIsEmptyException;

// The text after "Description: " of the exception E that call throws; "<none>" when call
// throws nothing.
template <typename E>
std::string Description(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        const std::string text = e.what();
        const std::size_t at = text.find("Description: ");
        return at == std::string::npos ? text : text.substr(at + 13);
    }
    return "<none>";
}

TEST(IntegralContract, BoundsAreExclusiveAndNamedInDecimal) {
    struct Case {
        std::uint32_t value;
        std::uint32_t bound;
        std::string moreThan;  // "<none>" when the check holds
        std::string notEqual;
    };
    const Case cases[] = {
        {5, 5, "value is less or equal than 5", "value equals to 5"},
        {6, 5, "<none>", "<none>"},
        {4, 5, "value is less or equal than 5", "<none>"},
        {0, 0, "value is less or equal than 0", "value equals to 0"},
        {0xffffffffu, 0xfffffffeu, "<none>", "<none>"},
        {0, 0xffffffffu, "value is less or equal than 4294967295", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " vs " + std::to_string(c.bound));
        const std::uint32_t count = c.value;
        EXPECT_EQ(Description<RequireViolationException>(
                      [&] { CODE_CONTRACTS_MORE_THAN(count, c.bound, RequireViolationException); }),
                  c.moreThan);
        EXPECT_EQ(Description<InvariantViolationException>(
                      [&] { CODE_CONTRACTS_NOT_EQUAL(count, c.bound, InvariantViolationException); }),
                  c.notEqual);
    }
    const std::uint32_t six = 6;
    EXPECT_EQ(CODE_CONTRACTS_MORE_THAN(six, 5u, RequireViolationException), 6u);
    EXPECT_EQ(CODE_CONTRACTS_NOT_EQUAL(six, 0u, RequireViolationException), 6u);
}

TEST(IntegralContract, SiteNamesTheValueExpression) {
    const std::uint32_t sections = 0;
    try {
        CODE_CONTRACTS_NOT_EQUAL(sections + 0, 0u, RequireViolationException);
        FAIL() << "no violation";
    } catch (const RequireViolationException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Contract Violation! Violated argument 'sections + 0' at ", 0), 0u)
            << e.what();
    }
}

TEST(StringContract, EmptyTextThrowsAtItsLevel) {
    const std::string empty;
    const std::string type = "Identity_CreditCard";
    EXPECT_EQ(Description<StringIsEmptyException<InvariantViolationException>>(
                  [&] { CODE_CONTRACTS_NOT_EMPTY(empty, InvariantViolationException); }),
              "unexpected empty string");
    EXPECT_EQ(Description<StringIsEmptyException<RequireViolationException>>(
                  [&] { CODE_CONTRACTS_NOT_EMPTY(empty, RequireViolationException); }),
              "unexpected empty string");
    EXPECT_NO_THROW(CODE_CONTRACTS_NOT_EMPTY(type, InvariantViolationException));
    // The invariant form is no require violation.
    bool asRequire = false;
    try {
        CODE_CONTRACTS_NOT_EMPTY(empty, InvariantViolationException);
    } catch (const RequireViolationException&) {
        asRequire = true;
    } catch (const ContractViolationException&) {
    }
    EXPECT_FALSE(asRequire);
}

TEST(ResultContract, SuccessCodesHoldAndFailuresCarryTheCodesText) {
    for (const oxa::result_t code : {0, 1, 0x7fffffff}) {
        EXPECT_NO_THROW(CODE_CONTRACTS_SUCCEEDED(code, "Start failed")) << code;
    }
    const oxa::result_t outOfMemory = oxa::eOutOfMemory;
    EXPECT_EQ(Description<InvariantViolationException>([&] { CODE_CONTRACTS_SUCCEEDED(outOfMemory, "Start failed"); }),
              "Start failed, error: Out of memory");
    // Every code with bit 31 set fails, also one the table does not know.
    const oxa::result_t unknown = static_cast<oxa::result_t>(0x8abcdef0u);
    const std::string text =
        Description<InvariantViolationException>([&] { CODE_CONTRACTS_SUCCEEDED(unknown, "Read failed"); });
    EXPECT_EQ(text.rfind("Read failed, error: ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("Read failed, error: ").size()) << text;
}

}  // namespace
