#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/ihashed_message_authentication_code.h"

namespace vlt::crypto {

// PBKDF2 (RFC 2898, section 5.2) over any MAC face as the pseudo-random function, called
// as CalculateHmacByPlainTextKey(password, message). Every intermediate value lives in a
// Buffer and is wiped when it is replaced or released.
//
// Preconditions are code contracts: a null PRF throws
// code_contracts::NullPointerException<code_contracts::RequireViolationException>, an empty
// salt or a zero rounds / key length / block index throws
// code_contracts::RequireViolationException. An empty password is valid.

using PseudoRandomFunction = boost::shared_ptr<const IHashedMessageAuthenticationCode>;

// The derived key of requiredKeyLength bytes: T_1 || T_2 || ... cut to that length.
Buffer GetPbkdf2Key(const PseudoRandomFunction& pseudoRandomFunction, const Buffer& password, const Buffer& salt,
                    std::uint32_t rounds, std::uint32_t requiredKeyLength);

// Block T_i: U_1 xor U_2 xor ... xor U_rounds.
Buffer CalculateTi(const PseudoRandomFunction& pseudoRandomFunction, const Buffer& password, const Buffer& salt,
                   std::uint32_t rounds, std::uint32_t i);

// U_1 of block i: PRF(password, salt || INT(i)), INT(i) big-endian in 4 bytes.
Buffer CalculateU1(const PseudoRandomFunction& pseudoRandomFunction, const Buffer& password, const Buffer& salt,
                   std::uint32_t i);

// The next U: PRF(password, previous U).
Buffer CalculateUi(const PseudoRandomFunction& pseudoRandomFunction, const Buffer& password, const Buffer& previousU);

// Number of blocks: ceil(length / hLen); hLen must not be 0.
std::uint32_t CalculateL(std::uint32_t length, std::uint32_t pseudoRandomFunctionReturnedDataSize);

// Bytes taken from the last block: length - hLen * (L - 1).
std::uint32_t CalculateR(std::uint32_t length, std::uint32_t pseudoRandomFunctionReturnedDataSize, std::uint32_t l);

}  // namespace vlt::crypto
