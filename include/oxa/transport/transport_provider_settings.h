// The argument of a transport provider's Construct; it has no fields.
#pragma once

#include <cstdint>

namespace oxa::transport {

struct TransportProviderSettings {
  static constexpr std::uint32_t kSerId = 0xdfa803eeu;
};

}  // namespace oxa::transport
