#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "code_contracts/boolean_contracts.h"
#include "code_contracts/pointer_contracts.h"

namespace {

using code_contracts::ContractViolationException;
using code_contracts::InvariantViolationException;
using code_contracts::NotNullPointerException;
using code_contracts::NullPointerException;
using code_contracts::RequireViolationException;

#define EXPRESSION_MACRO(x) ((x) > 0)

// The text of the contract exception that call throws, or "" when it throws none.
template <typename E>
std::string ViolationText(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

TEST(CodeContracts, FailedChecksNameTheSiteAndTheDescription) {
    boost::shared_ptr<int> empty;
    int* plain = nullptr;
    boost::shared_ptr<int> set(new int(1));
    const int code = -1;
    struct Case {
        const char* name;
        std::string text;
        const char* expression;
        const char* description;
    };
    const std::vector<Case> cases = {
        {"NotNull shared", ViolationText<NullPointerException<RequireViolationException>>([&] {
             CODE_CONTRACTS_NOT_NULL(empty, RequireViolationException);
         }),
         "empty", "unexpected null pointer"},
        {"NotNull plain invariant", ViolationText<NullPointerException<InvariantViolationException>>([&] {
             CODE_CONTRACTS_NOT_NULL(plain, InvariantViolationException);
         }),
         "plain", "unexpected null pointer"},
        {"IsNull", ViolationText<NotNullPointerException<RequireViolationException>>([&] {
             CODE_CONTRACTS_IS_NULL(set, RequireViolationException);
         }),
         "set", "unexpected not null pointer"},
        {"IsTrue", ViolationText<RequireViolationException>([&] {
             CODE_CONTRACTS_IS_TRUE(empty.get() != nullptr, RequireViolationException);
         }),
         "empty.get() != nullptr", "boolean value or expression result is false"},
        {"IsFalse", ViolationText<RequireViolationException>([&] {
             CODE_CONTRACTS_IS_FALSE(set.get() != nullptr, RequireViolationException);
         }),
         "set.get() != nullptr", "boolean value or expression result is true"},
        // A macro in the expression is named as written, not expanded.
        {"IsTrue invariant", ViolationText<InvariantViolationException>([&] {
             CODE_CONTRACTS_IS_TRUE(EXPRESSION_MACRO(code), InvariantViolationException);
         }),
         "EXPRESSION_MACRO(code)", "boolean value or expression result is false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = std::string("Contract Violation! Violated argument '") + c.expression + "' at ";
        EXPECT_EQ(c.text.rfind(prefix, 0), 0u) << c.text;
        // "<file>:<line>" directly followed by "Description: ".
        const std::string file = std::string(" at ") + __FILE__ + ":";
        const std::size_t at = c.text.find(file);
        ASSERT_NE(at, std::string::npos) << c.text;
        const std::size_t description = c.text.find("Description: ", at);
        ASSERT_NE(description, std::string::npos) << c.text;
        const std::string line = c.text.substr(at + file.size(), description - at - file.size());
        EXPECT_GT(std::stoi(line), 0) << c.text;
        EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << c.text;
        EXPECT_EQ(c.text.substr(description), std::string("Description: ") + c.description);
    }
}

TEST(CodeContracts, ChecksThatHoldAnswerTheTestedValue) {
    boost::shared_ptr<int> set(new int(1));
    const boost::shared_ptr<int>& answered = CODE_CONTRACTS_NOT_NULL(set, RequireViolationException);
    EXPECT_EQ(&answered, &set);
    boost::shared_ptr<int> empty;
    EXPECT_NO_THROW(CODE_CONTRACTS_IS_NULL(empty, RequireViolationException));
    EXPECT_TRUE((CODE_CONTRACTS_IS_TRUE(true, RequireViolationException)));
    EXPECT_FALSE((CODE_CONTRACTS_IS_FALSE(false, InvariantViolationException)));
}

TEST(CodeContracts, LevelsCatchAsTheirBasesOnly) {
    int* plain = nullptr;
    const auto check = [&] { CODE_CONTRACTS_NOT_NULL(plain, RequireViolationException); };
    EXPECT_THROW(check(), RequireViolationException);
    EXPECT_THROW(check(), ContractViolationException);
    EXPECT_THROW(check(), std::runtime_error);
    bool asInvariant = false;
    try {
        check();
    } catch (const InvariantViolationException&) {
        asInvariant = true;
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(asInvariant);
}

}  // namespace
