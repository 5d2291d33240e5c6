// The vault's store of small named values between runs of the agent: one UTF-16 text under
// one narrow key, kept in the persistent data that the service manager gives the service.
// (Not vlt::dao::IKeyValueStorage, the key/value pairs of one stored entry.)
#pragma once

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace vlt {

class IKeyValueStorage : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0x6ecca9ffu);

    // Stores value under key, replacing an earlier value; 0, or 0x8000004b on failure.
    virtual oxa::result_t SetValue(const oxa::string8_t& key, const oxa::string16_t& value) = 0;
    // Reads the value under key into value; 0 also for an absent key, which reads as an
    // empty text; 0x8000004b on failure, with value empty.
    virtual oxa::result_t GetValue(const oxa::string8_t& key, oxa::string16_t& value) = 0;

protected:
    ~IKeyValueStorage() = default;
};

}  // namespace vlt
