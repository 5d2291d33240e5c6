#pragma once

#include <string>
#include <vector>

#include <boost/optional.hpp>

#include "dao/guid.h"
#include "dao/icrypto_entry.h"
#include "dao/idatabase_entry.h"

namespace vlt::dao {

// A stored login: a user name, a password, a comment and an optional expiration date (table
// logins). The password is stored encrypted under the page key of the working connection
// (Base64 of a fresh IV and the AES-256-CBC ciphertext); the entry holds only that stored
// form, and the plain text exists only in what GetPassword returns and SetPassword takes.
// Logins are tied to accounts by account-login links (IAccountLogin).
class ILogin : public IDatabaseEntry, public ICryptoEntry {
public:
    virtual std::string GetUserName() const = 0;
    virtual void SetUserName(const std::string& userName) = 0;
    // The password decrypted with the working connection's page key, fetched anew on every
    // call (also when nothing is stored: SQLite3Exception 1002 on a connection without a
    // page codec); the empty text when nothing is stored. DaoCipherException "Cipher
    // exception" when the stored value does not decrypt.
    virtual std::string GetPassword() const = 0;
    // Encrypts password with the working connection's page key (a fresh IV each time, the
    // empty text included), then stamps; written by Flush.
    virtual void SetPassword(const std::string& password) = 0;
    virtual std::string GetComment() const = 0;
    virtual void SetComment(const std::string& comment) = 0;
    // None when nothing is stored; whole seconds.
    virtual boost::optional<PosixTime> GetExpirationDate() const = 0;
    // None stores the empty text.
    virtual void SetExpirationDate(const boost::optional<PosixTime>& date) = 0;
    // The GUIDs of the account-login links that point at this login, over every connection,
    // each once, ascending by their bytes; skipDeleted leaves out those marked deleted.
    virtual std::vector<Guid> GetAccountLinkGuids(bool skipDeleted) const = 0;
};

}  // namespace vlt::dao
