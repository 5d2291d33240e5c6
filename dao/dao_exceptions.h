#pragma once

#include <stdexcept>
#include <string>

namespace vlt::dao {

// The data-access exceptions. Each carries only its message; the texts are the system's own.

// Opening the vault with a master password that the side file does not accept.
class DaoPasswordException : public std::logic_error {
public:
    DaoPasswordException() : std::logic_error("The password is incorrect") {}
};

// Opening the vault with an access token that does not match the side file.
class DaoInvalidAccessTokenException : public std::logic_error {
public:
    DaoInvalidAccessTokenException() : std::logic_error("The access token is invalid") {}
};

// Any other failure to open the vault (the storage error's message), or no data-access
// object where one is needed.
class DaoDatabaseException : public std::logic_error {
public:
    explicit DaoDatabaseException(const std::string& message) : std::logic_error(message) {}
};

// An encrypted value of an entry cannot be decrypted.
class DaoCipherException : public std::logic_error {
public:
    DaoCipherException() : std::logic_error("Cipher exception") {}
};

// Named by the vault lifecycle's handlers; not raised by the data access.
class DaoObjectNotFoundException : public std::logic_error {
public:
    explicit DaoObjectNotFoundException(const std::string& message = std::string()) : std::logic_error(message) {}
};

// A transaction used after the vault's password changed since it was made.
class DaoZombieObjectException : public std::logic_error {
public:
    DaoZombieObjectException() : std::logic_error("The object is zombie") {}
};

// A connection reached through a weak reference after its data-access object is gone.
class DaoAccessViolationException : public std::logic_error {
public:
    DaoAccessViolationException() : std::logic_error("Access violation") {}
};

// A statement that changes the database, or a second file connection, while another
// connection of the vault holds the exclusive lock.
class DaoExclusiveLockException : public std::logic_error {
public:
    DaoExclusiveLockException()
        : std::logic_error("The operation is not permitted. The database has exclusive lock.") {}
};

// The accessor cannot take the data-access object's exclusive lock.
class DaoLockFailedException : public std::logic_error {
public:
    DaoLockFailedException() : std::logic_error("Failed to acquire dao lock") {}
};

}  // namespace vlt::dao
