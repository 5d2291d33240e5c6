// Reading the incoming message of an argument tuple (the stub's request, the proxy's
// reply) with the checks that the binary serializer's lenient read leaves to its caller.
//
// The serializer passes over a structure whose descriptor it cannot find, and it accepts a
// message that ends where a field would begin; either way fields keep their values and
// the read succeeds. An argument tuple read like that would reach the served method or
// the caller as if it had arrived whole, so:
// - before the read, every structure that the incoming descriptor names by serialization
//   id must be known to the locator's metainfo provider (0x80000076 otherwise);
// - after it, the descriptor's end mark must have been reached (0x80000062 otherwise).
#pragma once

#include <cstdint>

#include "oxa/ibinary_serializer.h"
#include "oxa/iservice_locator.h"
#include "oxa/remoting/marshalling.h"

namespace oxa::remoting {

// Reads size bytes at data into the abstraction's incoming storage: 0, the serializer's
// failure, or one of the two codes above.
result_t ReadIncomingArguments(IBinarySerializer* serializer, IServiceLocator* locator,
                               IArgumentsAbstraction& arguments, const void* data, std::uint32_t size) noexcept;

}  // namespace oxa::remoting
