// Result codes of the portal client that products recognise, and the facilities of the codes
// that reach them from the portal agent: bit 31 marks a failure, bits 16 to 30 name the
// facility (oxa::FacilityOf).
#pragma once

#include <cstdint>

#include "oxa/rtl/result_codes.h"

namespace nimb_client {

// The portal client's codes, 0xa2ce00nn.
inline constexpr std::uint32_t kFacility = 0x22ceu;

inline constexpr oxa::result_t eBadToken = oxa::MakeResult(0xa2ce0001u);
inline constexpr oxa::result_t eBadCredentials = oxa::MakeResult(0xa2ce0003u);
inline constexpr oxa::result_t eEmailAlreadyExist = oxa::MakeResult(0xa2ce0007u);
inline constexpr oxa::result_t ePasswordNotStrong = oxa::MakeResult(0xa2ce0008u);
inline constexpr oxa::result_t eInvalidRegistrationData = oxa::MakeResult(0xa2ce0009u);
inline constexpr oxa::result_t eInvalidEmailFormat = oxa::MakeResult(0xa2ce000au);
inline constexpr oxa::result_t ePasswordBlacklisted = oxa::MakeResult(0xa2ce0012u);

}  // namespace nimb_client

namespace network_services {

// Failures of the network services, 0xa00100nn.
inline constexpr std::uint32_t kFacility = 0x2001u;

}  // namespace network_services
