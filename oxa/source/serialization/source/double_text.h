// The floating-point text of the serializers' text forms (XML and JSON storages): the same
// text on every machine, whatever the process locale.
#pragma once

#include <string>
#include <string_view>

namespace oxa::services {

// Scientific notation with 16 digits after the point and a lower-case exponent mark, as
// the C library writes it in the "C" locale (1 -> 1.0000000000000000e+00).
std::string FormatDouble(double value);

// Reads a decimal number in the "C" locale by stream extraction, after leading
// whitespace; characters after the number are ignored. False when there is no number (or
// it is out of range); *out is then untouched.
bool ParseDouble(std::string_view text, double* out);

}  // namespace oxa::services
