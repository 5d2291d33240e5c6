#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace code_contracts {

// The site of one contract check: the tested expression as written, the enclosing
// function's signature, the source file and the line. Refers to static texts only.
struct FailureInfo {
    const char* expression;
    const char* function;
    const char* file;
    std::int32_t line;

    // "Violated argument '<expression>' at <function> at <file>:<line>"
    std::string ToString() const {
        std::ostringstream text;
        text << "Violated argument '" << expression << "' at " << function << " at " << file << ":" << line;
        return text.str();
    }
};

}  // namespace code_contracts
