// Reading JSON text into the value model.
//
// The dialect: whitespace is space, carriage return, line feed and tab; a comma may stand
// before a closing bracket or brace; strings know the escapes \" \/ \\ \b \f \n \r \t and
// no others (no \u); every other bare word is kept as a literal whose meaning is decided
// when it is read as a value ("null" alone is JSON null). Keys may repeat.
#pragma once

#include <cstdint>

#include "json_input.h"
#include "json_value.h"

namespace oxa::services {

// Containers nested deeper than this are refused: the text comes from outside the process
// (settings files, cloud records) and each level costs reader and writer stack.
inline constexpr std::uint32_t kJsonMaxDepth = 256;
// The result of text nested deeper than kJsonMaxDepth.
inline constexpr result_t eJsonTooDeep = eInsufficientResources;  // 0x8000006c

// Reads one value (with the whitespace around it) into *slot, which must hold null. On
// failure a partly read value may stay in *slot; the caller discards the whole document.
result_t ReadJsonValue(IJsonInput* in, IAllocator* allocator, IJsonValue** slot);

// Unescapes a string read up to and including its closing double quote, in place.
// 0x80000040 for an unknown escape.
result_t UnescapeJsonString(string8_t* text);

}  // namespace oxa::services
