#pragma once

#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "crypto/impl/icrypto.h"
#include "crypto/impl/ihashed_message_authentication_code.h"
#include "crypto/impl/ikey.h"
#include "crypto/impl/ipassword_based_crypto.h"

namespace vlt::crypto::sqlite {

// A change of password writes the new side file beside the old one ("<side file>-new",
// SQLiteCryptoFile::SavePending) before it re-keys the pages and renames it over the old one
// after the re-key has committed. A crash in between leaves both files; the next open must
// settle them, before it checks the password, with ResolvePendingSideFile.

// Outcome of settling a pending side file at open.
enum class PendingSideFile {
    None,         // no pending file
    KeptCurrent,  // the pages are under the current side file's key; the pending file was removed
    TookPending,  // the pages are under the pending file's key; it replaced the side file
    Discarded,    // the pending file was unreadable (the change never began); it was removed
    Undecided,    // the key decrypts page 1 under neither file: both files were left alone,
                  // and the open must fail (1003 for a password, 1004 for a token)
};

// Answers whether key decrypts page 1 of the vault file (salt: the page IVs' base).
using DecryptsPageOne = std::function<bool(const boost::shared_ptr<IKey>& key, const Buffer& salt)>;

// Settles a pending side file left by an interrupted change of password: the file whose
// verifier the key produces, and under whose key page 1 decrypts, is the one that applies.
// sideFileName is the side file's full name; key is the key the caller opens with
// (derived from the password under the current side file, or taken from a token).
PendingSideFile ResolvePendingSideFile(const std::string& sideFileName, const boost::shared_ptr<IKey>& key,
                                       const DecryptsPageOne& decryptsPageOne,
                                       const boost::shared_ptr<ICrypto>& crypto,
                                       const boost::shared_ptr<IPasswordBasedCrypto>& passwordBasedCrypto,
                                       const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac);

// The same for a password: the key is derived under the current side file's salt and rounds.
PendingSideFile ResolvePendingSideFile(const std::string& sideFileName, const SafeString8_t& password,
                                       const DecryptsPageOne& decryptsPageOne,
                                       const boost::shared_ptr<ICrypto>& crypto,
                                       const boost::shared_ptr<IPasswordBasedCrypto>& passwordBasedCrypto,
                                       const boost::shared_ptr<IHashedMessageAuthenticationCode>& hmac);


// A DecryptsPageOne over the vault file itself: reads its first 1024-byte page and answers
// whether it decrypts under the key (AES-256-CBC, IV = the salt, as for every page at
// offset 0) to the engine's file header "SQLite format 3". A missing or short file: false.
DecryptsPageOne VaultFilePageOneCheck(const std::string& vaultFileName, const boost::shared_ptr<ICrypto>& crypto);

}  // namespace vlt::crypto::sqlite
