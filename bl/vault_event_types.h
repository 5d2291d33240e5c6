// The values that the vault's events carry (see vault_events.h). Each is an enumeration
// carried as a 32-bit unsigned oxa::enum_value_t (E::Type), so that proxies, stubs and
// the event dispatchers hand it on as it is.
#pragma once

#include "oxa/rtl/enum_value.h"

namespace vlt::bl {

// The outcome of a synchronization run as the synchronization context reports it:
// 0 no error, 1 no key or a password that does not decrypt the cloud changes, 2 cloud
// data in a format this version cannot read, 3 decrypting or reading the cloud changes
// failed, 4 the cloud was unreachable, 5 the local vault was not reachable or its update
// failed.
struct synchronization_status {
    enum Enum : unsigned int {
        NoError = 0,
        InvalidPassword = 1,
        UnsupportedFormat = 2,
        InvalidCloudData = 3,
        CloudUnavailable = 4,
        DatabaseFailure = 5,
    };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// The cloud registration as the vault sees it.
struct registration_status {
    enum Enum : unsigned int { Unregistered = 0, Connecting = 1, Connected = 2, Unregistering = 3 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// Why the creation of a cloud account failed.
struct account_creation_error {
    enum Enum : unsigned int {
        Unknown = 0,
        PasswordNotStrong = 1,
        EmailAlreadyExists = 2,
        InvalidEmailFormat = 3,
        InvalidRegistrationData = 4,
        NetworkError = 5,
        PasswordBlacklisted = 6,
    };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

// Why signing in to a cloud account failed.
struct registration_error {
    enum Enum : unsigned int { Unknown = 0, BadCredentials = 1, NetworkError = 2, BadToken = 3 };
    using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
};

}  // namespace vlt::bl
