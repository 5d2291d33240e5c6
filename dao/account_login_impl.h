#pragma once

#include <utility>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/column_text.h"
#include "dao/database.h"
#include "dao/entry_impl.h"
#include "dao/guid.h"
#include "dao/iaccount_login.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/subscription.h"

namespace vlt::dao {

// The entry of one account-login link: its entries row (entry_table "accounts_logins") and
// its accounts_logins row (guid, login, account). Made only with boost::make_shared
// (MakeShared); the accounts database sets the account and the login, then creates it.
class AccountLoginImpl final : public EntryImpl<IAccountLogin, accounts::AccountLogin> {
    using Base = EntryImpl<IAccountLogin, accounts::AccountLogin>;

public:
    AccountLoginImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
                     boost::shared_ptr<Journal> journal)
        : Base(connections, std::move(subscription), std::move(journal)) {}
    // A link holding copies of source's two rows, for another data-access object.
    AccountLoginImpl(const AccountLoginImpl& source, const ConnectionList& connections,
                     boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal)
        : Base(source.GetEntryRow(), source.GetRow(), connections, std::move(subscription), std::move(journal)) {}

    // An empty link owned by a new shared pointer; writes nothing.
    static boost::shared_ptr<AccountLoginImpl> MakeShared(const ConnectionList& connections,
                                                          boost::shared_ptr<Subscription> subscription,
                                                          boost::shared_ptr<Journal> journal) {
        return boost::make_shared<AccountLoginImpl>(connections, std::move(subscription), std::move(journal));
    }

    Guid GetAccount() const override { return StringToGuid(m_row.account); }
    Guid GetLogin() const override { return StringToGuid(m_row.login); }

    // Set before Create only; each stamps.
    void SetAccount(const Guid& account) {
        m_row.account = GuidToString(account);
        Stamp();
    }
    void SetLogin(const Guid& login) {
        m_row.login = GuidToString(login);
        Stamp();
    }
};

}  // namespace vlt::dao
