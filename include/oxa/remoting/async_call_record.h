// The record of one asynchronous remote call: what the issuer's result handler receives
// with every report about the call.
#pragma once

#include <cstdint>

#include "oxa/rtl/variant.h"
#include "oxa/rtl/vector.h"

namespace oxa::remoting {

class IAsyncConnection;

// One entry of a call's entry list: a 32-bit word and a value.
struct AsyncCallEntry {
  std::uint32_t key = 0;
  types::variant_t value;
};

using AsyncCallEntryList = types::vector_t<AsyncCallEntry>;

struct AsyncCallRecord {
  // The number under which the transport knows the pending call.
  std::uint64_t callNumber = 0;
  // Two words that the issuer of the call supplies, kept unchanged for its handler.
  std::uint32_t contextWord1 = 0;
  std::uint32_t contextWord2 = 0;
  // Offered to the transport together with the request; empty in this system.
  AsyncCallEntryList entries;
  // The connection's transport; not counted.
  IAsyncConnection* transport = nullptr;
};

}  // namespace oxa::remoting
