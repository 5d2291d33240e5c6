#pragma once

#include <stdexcept>
#include <string>

namespace vlt::crypto {

// The exception of the crypto primitives: a failed cipher or digest call, or a key made
// from data of the wrong size. It carries only its message text.
class VltCryptoException : public std::logic_error {
public:
    explicit VltCryptoException(const std::string& message) : std::logic_error(message) {}
    explicit VltCryptoException(const char* message) : std::logic_error(message) {}
};

}  // namespace vlt::crypto
