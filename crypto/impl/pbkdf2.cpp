#include "crypto/impl/pbkdf2.h"

#include <algorithm>
#include <string>
#include <utility>

#include "code_contracts/exceptions/invariant_violation_exception.h"
#include "code_contracts/exceptions/null_pointer_exception.h"
#include "code_contracts/exceptions/require_violation_exception.h"

namespace vlt::crypto {
namespace {

using code_contracts::FailureInfo;
using code_contracts::InvariantViolationException;
using code_contracts::NullPointerException;
using code_contracts::RequireViolationException;

// Contract checks of this unit; the texts are the ones every contract check of the
// library reports.
#define VLT_PBKDF2_SITE(expression) FailureInfo{expression, __PRETTY_FUNCTION__, __FILE__, __LINE__}

void RequireNotNull(const PseudoRandomFunction& prf, const FailureInfo& site) {
    if (!prf) {
        throw NullPointerException<RequireViolationException>(site, "unexpected null pointer");
    }
}

void RequireTrue(bool value, const FailureInfo& site) {
    if (!value) {
        throw RequireViolationException(site, "boolean value or expression result is false");
    }
}

void RequireMoreThan(std::uint32_t value, std::uint32_t bound, const FailureInfo& site) {
    if (!(value > bound)) {
        throw RequireViolationException(site, "value is less or equal than " + std::to_string(bound));
    }
}

void RequireNotEqual(std::uint32_t value, std::uint32_t other, const FailureInfo& site) {
    if (value == other) {
        throw RequireViolationException(site, "value equals to " + std::to_string(other));
    }
}

}  // namespace

Buffer GetPbkdf2Key(const PseudoRandomFunction& pseudoRandomFunction, const Buffer& password, const Buffer& salt,
                    std::uint32_t rounds, std::uint32_t requiredKeyLength) {
    RequireNotNull(pseudoRandomFunction, VLT_PBKDF2_SITE("pseudoRandomFunction"));
    RequireTrue(!salt.empty(), VLT_PBKDF2_SITE("!salt.empty()"));
    RequireMoreThan(rounds, 0, VLT_PBKDF2_SITE("rounds"));
    RequireMoreThan(requiredKeyLength, 0, VLT_PBKDF2_SITE("requiredKeyLength"));

    Buffer Ti = CalculateTi(pseudoRandomFunction, password, salt, rounds, 1);
    if (Ti.empty()) {
        throw InvariantViolationException(VLT_PBKDF2_SITE("!Ti.empty()"),
                                          "boolean value or expression result is false");
    }
    const auto hLen = static_cast<std::uint32_t>(Ti.size());
    const std::uint32_t l = CalculateL(requiredKeyLength, hLen);

    Buffer result(requiredKeyLength, 0);
    for (std::uint32_t i = 2; i <= l; ++i) {
        std::copy(Ti.begin(), Ti.end(), result.begin() + static_cast<std::ptrdiff_t>(hLen) * (i - 2));
        // The previous block is wiped when its Buffer is released by the move.
        Ti = CalculateTi(pseudoRandomFunction, password, salt, rounds, i);
        if (Ti.size() != hLen) {
            // A PRF whose output size changes between blocks would overrun the result.
            throw InvariantViolationException(VLT_PBKDF2_SITE("Ti.size() == hLen"),
                                              "boolean value or expression result is false");
        }
    }
    const std::uint32_t r = CalculateR(requiredKeyLength, hLen, l);
    std::copy(Ti.begin(), Ti.begin() + r, result.begin() + static_cast<std::ptrdiff_t>(hLen) * (l - 1));
    return result;
}

Buffer CalculateTi(const PseudoRandomFunction& pseudoRandomFunction, const Buffer& password, const Buffer& salt,
                   std::uint32_t rounds, std::uint32_t i) {
    RequireNotNull(pseudoRandomFunction, VLT_PBKDF2_SITE("pseudoRandomFunction"));
    RequireTrue(!salt.empty(), VLT_PBKDF2_SITE("!salt.empty()"));
    RequireMoreThan(rounds, 0, VLT_PBKDF2_SITE("rounds"));
    RequireMoreThan(i, 0, VLT_PBKDF2_SITE("i"));

    Buffer u = CalculateU1(pseudoRandomFunction, password, salt, i);
    Buffer t(u);
    for (std::uint32_t round = 1; round < rounds; ++round) {
        u = CalculateUi(pseudoRandomFunction, password, u);
        const std::size_t count = std::min(t.size(), u.size());
        for (std::size_t k = 0; k < count; ++k) {
            t[k] ^= u[k];
        }
    }
    return t;
}

Buffer CalculateU1(const PseudoRandomFunction& pseudoRandomFunction, const Buffer& password, const Buffer& salt,
                   std::uint32_t i) {
    RequireNotNull(pseudoRandomFunction, VLT_PBKDF2_SITE("pseudoRandomFunction"));
    Buffer message;
    message.reserve(salt.size() + 4);
    message.insert(message.end(), salt.begin(), salt.end());
    message.push_back(static_cast<unsigned char>(i >> 24));
    message.push_back(static_cast<unsigned char>(i >> 16));
    message.push_back(static_cast<unsigned char>(i >> 8));
    message.push_back(static_cast<unsigned char>(i));
    return pseudoRandomFunction->CalculateHmacByPlainTextKey(password, message);
}

Buffer CalculateUi(const PseudoRandomFunction& pseudoRandomFunction, const Buffer& password, const Buffer& previousU) {
    RequireNotNull(pseudoRandomFunction, VLT_PBKDF2_SITE("pseudoRandomFunction"));
    return pseudoRandomFunction->CalculateHmacByPlainTextKey(password, previousU);
}

std::uint32_t CalculateL(std::uint32_t length, std::uint32_t pseudoRandomFunctionReturnedDataSize) {
    RequireNotEqual(pseudoRandomFunctionReturnedDataSize, 0, VLT_PBKDF2_SITE("pseudoRandomFunctionReturnedDataSize"));
    return length / pseudoRandomFunctionReturnedDataSize + (length % pseudoRandomFunctionReturnedDataSize != 0 ? 1 : 0);
}

std::uint32_t CalculateR(std::uint32_t length, std::uint32_t pseudoRandomFunctionReturnedDataSize, std::uint32_t l) {
    return length - pseudoRandomFunctionReturnedDataSize * (l - 1);
}

}  // namespace vlt::crypto
