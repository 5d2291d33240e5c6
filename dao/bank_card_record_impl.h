#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/ikey.h"
#include "dao/entry_record_impl.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// A bank-card record: rows in "entries" (entry_table "bank_card_records") and
// "bank_card_records". Its value column never holds the plain text: it holds the value
// cipher's text (dao/value_cipher.h) under the page key of the working connection, looked
// up on every call; an empty column stands for an empty value that was never encrypted.
// GetValue and SetValue fail with SQLite3Exception 1002 when the working connection has no
// page codec (also for an empty column), GetValue with DaoCipherException "Cipher
// exception" when the value does not decrypt under the current key.
class BankCardRecordImpl final : public EntryRecordImpl<bank_cards::BankCardRecord> {
public:
    using EntryRecordImpl::EntryRecordImpl;

    std::string GetValue() const override;
    // Encrypts value with a fresh IV; the object changes (and is stamped) only once the
    // encryption has succeeded.
    void SetValue(const std::string& value) override;
    // Decrypts the value with oldKey, encrypts it with newKey and flushes the record, without
    // stamping it. When either step fails, the value stays as it was and nothing is written.
    void ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                   const boost::shared_ptr<vlt::crypto::IKey>& oldKey) override;
};

}  // namespace vlt::dao
