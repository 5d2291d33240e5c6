#pragma once

#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "crypto/impl/ikey.h"
#include "dao/database.h"
#include "dao/entry_impl.h"
#include "dao/guid.h"
#include "dao/ilogin.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/subscription.h"

namespace vlt::dao {

// The entry of one stored login: its entries row (entry_table "logins") and its logins row,
// whose password column holds the encrypted form of dao/value_cipher.h under the page key of
// the working connection. The key and the provider are looked up on every call, so after a
// change of the page key a password reads only once ReEncrypt has moved it. Made only with
// boost::make_shared.
class LoginImpl final : public EntryImpl<ILogin, accounts::Login> {
    using Base = EntryImpl<ILogin, accounts::Login>;

public:
    // An empty login; writes nothing.
    LoginImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
              boost::shared_ptr<Journal> journal);
    // A login holding copies of source's two rows (the password in its stored form), for
    // another data-access object; writes nothing.
    LoginImpl(const LoginImpl& source, const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
              boost::shared_ptr<Journal> journal);

    std::string GetUserName() const override;
    void SetUserName(const std::string& userName) override;
    std::string GetPassword() const override;
    void SetPassword(const std::string& password) override;
    std::string GetComment() const override;
    void SetComment(const std::string& comment) override;
    boost::optional<PosixTime> GetExpirationDate() const override;
    void SetExpirationDate(const boost::optional<PosixTime>& date) override;
    // SELECT accounts_logins.guid,entries.is_deleted FROM accounts_logins,entries
    //   WHERE ((entries.guid==accounts_logins.guid)AND(accounts_logins.login=='<logins.guid>'))
    std::vector<Guid> GetAccountLinkGuids(bool skipDeleted) const override;

    // Moves the password from oldKey to newKey (a fresh IV) and flushes at once, posting
    // OnChanged; the time stamp and the synchronization mark stay. When the stored value
    // does not decrypt with oldKey (DaoCipherException "Cipher exception", or a plain
    // std::exception for a value shorter than an IV) nothing is changed or written. The
    // empty password column is stored as the encryption of the empty text.
    void ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                   const boost::shared_ptr<vlt::crypto::IKey>& oldKey) override;

    // The stored form of plaintext under key, and the reverse (see dao/value_cipher.h).
    std::string EncryptPassword(const boost::shared_ptr<vlt::crypto::IKey>& key, const std::string& plaintext) const;
    std::string DecryptPassword(const boost::shared_ptr<vlt::crypto::IKey>& key, const std::string& stored) const;
};

}  // namespace vlt::dao
