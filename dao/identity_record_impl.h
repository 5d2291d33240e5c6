#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/ikey.h"
#include "dao/entry_impl.h"
#include "dao/guid.h"
#include "dao/iidentity_record.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// The stored entry of one identity record: its entries row (entry_table "identity_records")
// and its row of "identity_records" (guid, type, value, identity_section). For a type in
// EncryptedIdentityRecordTypes the value column holds the value cipher's text
// (dao/value_cipher.h) under the page key of the working connection, for any other type the
// value itself; the type column alone tells which, and the entry always holds the stored
// form. Made with boost::make_shared over the connection list, the notification center's
// identity-record list and the journal.
//
// Every use of the cipher looks up the page key of the working connection first
// (DaoAccessViolationException "Access violation", SQLite3Exception 1002 without a codec);
// the values of the other types need no connection.
class IdentityRecordImpl final : public EntryImpl<IIdentityRecord, identities::IdentityRecord> {
public:
    using EntryImpl::EntryImpl;

    // Whether the values of type are stored encrypted (exact, case-sensitive).
    static bool IsEncryptedType(const std::string& type);

    std::string GetType() const override;
    // When the value is not empty and the encryption status changes with the type, the
    // value is converted first; a conversion that fails leaves type and value as they were.
    void SetType(const std::string& type) override;
    Guid GetIdentitySection() const override;
    void SetIdentitySection(const Guid& section) override;
    std::string GetValue() const override;
    // A value that cannot be encrypted leaves the stored value as it was.
    void SetValue(const std::string& value) override;
    // For an encrypted type: the value decrypted with oldKey and encrypted with newKey (the
    // empty value too), then Flush, not stamped; nothing changes when it does not decrypt.
    // Any other type: nothing at all.
    void ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                   const boost::shared_ptr<vlt::crypto::IKey>& oldKey) override;
};

}  // namespace vlt::dao
