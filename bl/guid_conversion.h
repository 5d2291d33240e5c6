// The two 16-byte GUID types that meet in the business logic: oxa::guid_t of the entity
// values and interfaces, vlt::dao::Guid of the records. They are copied byte for byte.
#pragma once

#include <algorithm>
#include <cstring>

#include "dao/guid.h"
#include "oxa/rtl/guid.h"

namespace vlt::bl::helpers {

inline vlt::dao::Guid ToDaoGuid(const oxa::guid_t& guid) noexcept {
    vlt::dao::Guid result;
    std::memcpy(result.data, guid.data, sizeof(guid.data));
    return result;
}

inline oxa::guid_t ToEntityGuid(const vlt::dao::Guid& guid) noexcept {
    oxa::guid_t result;
    std::memcpy(result.data, guid.data, sizeof(result.data));
    return result;
}

// All sixteen bytes zero.
inline bool IsNullGuid(const oxa::guid_t& guid) noexcept {
    return std::all_of(std::begin(guid.data), std::end(guid.data), [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace vlt::bl::helpers
