#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "crypto/impl/ikey.h"
#include "dao/grouped_entry_impl.h"
#include "dao/isecure_memo.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// The stored entry of one secure memo: its entries row (entry_table "secure_memos") and its
// row of "secure_memos" (guid, name, content, parent_group). The content column holds the
// value cipher's text of the memo (dao/value_cipher.h) under the page key of the working
// connection, or the empty text for a memo that was never given a content. Made with
// boost::make_shared over the connection list, the notification center's secure-memo list
// and the journal.
//
// GetContent and SetContent look up the page key of the working connection before anything
// else, so both need a live working connection with a page codec even for an empty content
// (DaoAccessViolationException "Access violation", SQLite3Exception 1002).
class SecureMemoImpl final : public GroupedEntryImpl<ISecureMemo, secure_memos::SecureMemo> {
public:
    using GroupedEntryImpl::GroupedEntryImpl;

    std::string GetContent() const override;
    void SetContent(const std::string& content) override;
    // The content decrypted with oldKey and encrypted with newKey, then Flush; not stamped.
    // An empty content becomes the encrypted empty text. Nothing changes when the content
    // does not decrypt (DaoCipherException).
    void ReEncrypt(const boost::shared_ptr<vlt::crypto::IKey>& newKey,
                   const boost::shared_ptr<vlt::crypto::IKey>& oldKey) override;
};

}  // namespace vlt::dao
