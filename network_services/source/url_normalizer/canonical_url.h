// The canonical byte form of a URL (mode 2 of the normalizer), for comparison and look-up:
// a scheme ("http" when there is none), the host in lower case with its dots cleaned up,
// a leading "www." dropped and numeric or IPv6 addresses in one standard form, the port
// unchanged, the path with its dot segments resolved and every segment re-escaped, the
// query re-escaped parameter by parameter, all folded to lower case. User information and
// the fragment are dropped.
#pragma once

#include <cstddef>

#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace network_services::url_normalizer {

// length kTextUntilZero (all ones) reads up to the first zero byte. Results: 0 with out
// replaced; 0x80000040 for an empty text or no URL; 0x80000046 for a host that is not
// UTF-8; 0x8000004b when the host cannot be converted to its ASCII form. out is left
// as it was on failure.
oxa::result_t CanonicalizeUrl(const char* text, std::size_t length, oxa::string8_t& out);

}  // namespace network_services::url_normalizer
