// The database context as the database object drives it (internal to the vault library).
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "bl/idao_provider.h"
#include "crypto/impl/buffer.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

// What Unlock answers.
namespace database_unlocking_result {
enum Type : std::uint32_t {
    Unlocked = 0,           // the vault was opened
    AlreadyUnlocked = 1,    // a data-access object was already open; nothing was done
    WrongPassword = 2,      // the password did not open the vault
    DatabaseCorrupted = 3,  // the vault file failed to open as a vault
    UnknownError = 4,       // any other failure
};
}  // namespace database_unlocking_result

// The lifecycle of the local vault. Passwords are UTF-8 in page-locked memory.
class IDatabaseContextImpl : public oxa::IObject {
public:
    OXA_INTERFACE_ID(0xf9dbddd2u);

    // Keeps the vault file's path. An empty path is a require violation; a path that names
    // anything but a regular file (a folder, a symbolic link) or whose status cannot be read
    // is an invariant violation. A path that does not exist yet is accepted.
    virtual void SetDatabasePath(const oxa::string16_t& path) = 0;
    // Whether anything exists at the path (require violation without a path).
    virtual bool IsDatabaseFileExists() = 0;
    // Closes the vault (whether or not it is open) and tells the local-database-state
    // listeners; true.
    virtual bool TryLock() = 0;
    // Whether the vault file exists and opens with password; changes nothing.
    virtual bool CanUnlock(const vlt::crypto::SafeString8_t& password) = 0;
    // Opens the vault with password (a new, empty vault when neither the file nor its side
    // file exists) and tells the local-database-state listeners.
    virtual database_unlocking_result::Type Unlock(const vlt::crypto::SafeString8_t& password) = 0;
    // 1 while the vault is open, 0 otherwise.
    virtual std::uint32_t GetContextState() = 0;
    // Re-keys the open vault under newPassword; false (after a trace) on any failure.
    virtual bool TryChangePassword(const vlt::crypto::SafeString8_t& newPassword) = 0;
    // Removes the vault file and its side file and opens a new vault with password; false
    // when the vault is open or a file cannot be removed.
    virtual bool TryRecreateDatabase(const vlt::crypto::SafeString8_t& password) = 0;
    // The data-access provider, through which the synchronization side reaches the vault.
    virtual boost::shared_ptr<IDaoProvider> GetDaoProvider() = 0;

protected:
    ~IDatabaseContextImpl() = default;
};

}  // namespace vlt::bl
