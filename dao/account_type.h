#pragma once

#include <cstdint>

namespace vlt::dao {

// The kind of an account, stored in accounts.account_type and account_groups.account_type.
struct AccountType {
    enum Type : std::int32_t {
        Application = 0,
        Web = 1,
    };
};

}  // namespace vlt::dao
