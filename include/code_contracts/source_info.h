#pragma once

#include "code_contracts/failure_info.h"

// The site of a check written at this place: the expression text (a string literal), the
// enclosing function's signature, the file and the line.
#define CODE_CONTRACTS_SITE(expressionText) \
    ::code_contracts::FailureInfo { expressionText, __PRETTY_FUNCTION__, __FILE__, __LINE__ }
