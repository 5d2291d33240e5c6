#pragma once

#include <stdexcept>
#include <string>

namespace vlt::bl {

// A failure of the data-access layer while the data-access provider ran an action; the
// text names the data-access exception, e.g. "DaoProviderException exception:
// dao::DaoCipherException".
class DaoProviderException : public std::logic_error {
public:
    explicit DaoProviderException(const std::string& text) : std::logic_error(text) {}
};

// The vault is locked: the provider has no data-access accessor.
class DaoInaccessibleException : public DaoProviderException {
public:
    DaoInaccessibleException() : DaoProviderException("DaoInaccessible exception: Dao not accessible") {}
};

// Another party holds the data-access lock.
class DaoLockException : public DaoProviderException {
public:
    DaoLockException() : DaoProviderException("DaoLockException exception: Failed to acquire dao lock") {}
};

}  // namespace vlt::bl
