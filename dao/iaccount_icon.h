#pragma once

#include <cstdint>
#include <vector>

#include "dao/guid.h"
#include "dao/idatabase_entry.h"

namespace vlt::dao {

// An image stored for one account (table account_icon): the account's GUID, a size type that
// the callers interpret, and the image bytes (kept as Base64 text).
class IAccountIcon : public IDatabaseEntry {
public:
    // boost::bad_lexical_cast when the stored text is no GUID.
    virtual Guid GetAccount() const = 0;
    virtual std::int32_t GetSizeType() const = 0;
    virtual void SetSizeType(std::int32_t sizeType) = 0;
    virtual std::vector<unsigned char> GetData() const = 0;
    virtual void SetData(const std::vector<unsigned char>& data) = 0;
};

}  // namespace vlt::dao
