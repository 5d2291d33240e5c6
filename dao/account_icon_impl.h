#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "dao/base64.h"
#include "dao/column_text.h"
#include "dao/database.h"
#include "dao/entry_impl.h"
#include "dao/guid.h"
#include "dao/iaccount_icon.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/subscription.h"

namespace vlt::dao {

// The entry of one account icon: its entries row (entry_table "account_icon") and its
// account_icon row (guid, account, size_type, and the image bytes as Base64 text). Made only
// with boost::make_shared (MakeShared); the accounts database sets the account and the size
// type, then creates it.
class AccountIconImpl final : public EntryImpl<IAccountIcon, accounts::Icon> {
    using Base = EntryImpl<IAccountIcon, accounts::Icon>;

public:
    AccountIconImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
                    boost::shared_ptr<Journal> journal)
        : Base(connections, std::move(subscription), std::move(journal)) {}
    // An icon holding copies of source's two rows, for another data-access object.
    AccountIconImpl(const AccountIconImpl& source, const ConnectionList& connections,
                    boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal)
        : Base(source.GetEntryRow(), source.GetRow(), connections, std::move(subscription), std::move(journal)) {}

    // An empty icon owned by a new shared pointer; writes nothing.
    static boost::shared_ptr<AccountIconImpl> MakeShared(const ConnectionList& connections,
                                                         boost::shared_ptr<Subscription> subscription,
                                                         boost::shared_ptr<Journal> journal) {
        return boost::make_shared<AccountIconImpl>(connections, std::move(subscription), std::move(journal));
    }

    Guid GetAccount() const override { return StringToGuid(m_row.account); }
    std::int32_t GetSizeType() const override { return m_row.size_type; }

    void SetSizeType(std::int32_t sizeType) override {
        m_row.size_type = sizeType;
        Stamp();
    }

    // A character outside the Base64 alphabet reads as 0; the empty text gives no bytes.
    std::vector<unsigned char> GetData() const override {
        const vlt::crypto::Buffer data = DecodeBase64(m_row.data);
        return std::vector<unsigned char>(data.begin(), data.end());
    }

    void SetData(const std::vector<unsigned char>& data) override {
        m_row.data = EncodeBase64(data);
        Stamp();
    }

    // Set before Create only; stamps.
    void SetAccount(const Guid& account) {
        m_row.account = GuidToString(account);
        Stamp();
    }
};

}  // namespace vlt::dao
