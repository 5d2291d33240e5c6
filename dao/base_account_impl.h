#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "crypto/impl/buffer.h"
#include "dao/account_type.h"
#include "dao/base64.h"
#include "dao/column_text.h"
#include "dao/conditions.h"
#include "dao/entry_impl.h"
#include "dao/grouped_entry_impl.h"
#include "dao/guid.h"
#include "dao/guid_listings.h"
#include "dao/journal.h"
#include "dao/new_guid.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// The account part of the web and application account entries (I is IWebAccount or
// IAppAccount): the accounts row and the look-ups of the account's icon entries and login
// links, and the rows of the kind (KindRows: web_sites and url_parts, or applications),
// each keyed by guid. All rows of an account share the entries row's GUID text; the row
// hooks handle the accounts row, then the kind's rows in the order of KindRows.
template <typename I, typename... KindRows>
class BaseAccountImpl : public GroupedEntryImpl<I, accounts::Account> {
    using Base = GroupedEntryImpl<I, accounts::Account>;

public:
    using Entry = EntryImpl<I, accounts::Account>;
    using typename Entry::Subscription;

    // An empty account (the kind's rows empty, numbers 0); writes nothing.
    BaseAccountImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
                    boost::shared_ptr<Journal> journal)
        : Base(connections, std::move(subscription), std::move(journal)) {}

    // An account holding copies of source's rows, for another data-access object (its
    // connections, its list of the kind and its journal); writes nothing.
    BaseAccountImpl(const BaseAccountImpl& source, const ConnectionList& connections,
                    boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal)
        : Base(source.GetEntryRow(), source.GetRow(), connections, std::move(subscription), std::move(journal)),
          m_kindRows(source.m_kindRows) {}

    Guid GetDefaultLogin() const override { return StringToGuid(this->m_row.default_account_login); }

    void SetDefaultLogin(const Guid& login) override {
        this->m_row.default_account_login = GuidToString(login);
        this->Stamp();
    }

    bool IsActive() const override { return this->m_row.is_active != 0; }
    void SetActive(bool active) override { SetFlag(this->m_row.is_active, active); }

    AccountType::Type GetAccountType() const override {
        return static_cast<AccountType::Type>(this->m_row.account_type);
    }

    std::string GetComment() const override { return this->m_row.comment; }

    void SetComment(const std::string& comment) override {
        this->m_row.comment = comment;
        this->Stamp();
    }

    bool IsAutoActivation() const override { return this->m_row.auto_activation != 0; }
    void SetAutoActivation(bool autoActivation) override { SetFlag(this->m_row.auto_activation, autoActivation); }

    bool IsFavorite() const override { return this->m_row.is_favorite != 0; }
    void SetFavorite(bool favorite) override { SetFlag(this->m_row.is_favorite, favorite); }

    // A character outside the Base64 alphabet reads as 0; the empty text gives no bytes.
    std::vector<unsigned char> GetIcon() const override {
        const vlt::crypto::Buffer image = DecodeBase64(this->m_row.icon);
        return std::vector<unsigned char>(image.begin(), image.end());
    }

    void SetIcon(const std::vector<unsigned char>& image) override {
        this->m_row.icon = EncodeBase64(image);
        this->Stamp();
    }

    // SELECT account_icon.guid,entries.is_deleted FROM account_icon,entries
    //   WHERE ((entries.guid==account_icon.guid)AND(account_icon.account=='<entries.guid>'))
    std::vector<Guid> GetIconGuids(bool skipDeleted) const override {
        return ListGuidsWithText<accounts::Icon>(this->m_connections, this->m_journal.get(), skipDeleted,
                                                 &accounts::Icon::account, this->m_entryRow.guid);
    }

    // ... WHERE (((entries.guid==account_icon.guid)AND(account_icon.account=='<accounts.guid>'))
    //   AND(account_icon.size_type=='<sizeType>')), connection by connection.
    Guid GetIconGuid(int sizeType, bool skipDeleted) const override {
        return FindGuid<accounts::Icon>(
            this->m_connections, this->m_journal.get(), skipDeleted,
            [&](const accounts::Icon& icon, const entries::Entry& entry) {
                return EntryJoin(entry, icon) && TextEquals(icon.account, this->m_row.guid) &&
                       dao_details::Comparison<std::int32_t>(icon.size_type, Entry::kEqual, sizeType);
            });
    }

    // SELECT accounts_logins.guid,entries.is_deleted FROM accounts_logins,entries
    //   WHERE ((entries.guid==accounts_logins.guid)AND(accounts_logins.account=='<entries.guid>'))
    std::vector<Guid> GetAccountLoginGuids(bool skipDeleted) const override {
        return ListGuidsWithText<accounts::AccountLogin>(this->m_connections, this->m_journal.get(), skipDeleted,
                                                         &accounts::AccountLogin::account, this->m_entryRow.guid);
    }

protected:
    // The accounts row, then the kind's rows; false at the first one missing.
    bool LoadRow(const boost::shared_ptr<Database>& connection, const Guid& guid) override {
        return Base::LoadRow(connection, guid) &&
               std::apply([&](KindRows&... rows) { return (this->LoadRowOf(*connection, rows, guid) && ...); },
                          m_kindRows);
    }
    // Each with the entries row's GUID text.
    void InsertRow(const boost::shared_ptr<Database>& connection) override {
        Base::InsertRow(connection);
        std::apply([&](KindRows&... rows) { (this->InsertRowOf(*connection, rows), ...); }, m_kindRows);
    }
    void UpdateRow(const boost::shared_ptr<Database>& connection) override {
        Base::UpdateRow(connection);
        std::apply([&](KindRows&... rows) { (this->UpdateRowOf(*connection, rows), ...); }, m_kindRows);
    }
    // Each deletion journalled under its table.
    void DeleteRow(const boost::shared_ptr<Database>& connection) override {
        Base::DeleteRow(connection);
        std::apply([&](KindRows&... rows) { (this->DeleteRowOf(*connection, rows), ...); }, m_kindRows);
    }

    // The kind's row R as it stands in memory.
    template <typename R>
    R& KindRow() {
        return std::get<R>(m_kindRows);
    }
    template <typename R>
    const R& KindRow() const {
        return std::get<R>(m_kindRows);
    }

    // Makes and stores a new account of the final class Account: the account type, the
    // modification time now and not synchronized, the name and the parent group (each
    // stamping), then Create under guid (a new random GUID for the nil one), which writes the
    // entries row and the kind's rows on the working connection and posts OnAdded.
    template <typename Account>
    static boost::shared_ptr<Account> CreateAccount(AccountType::Type type, const ConnectionList& connections,
                                                    boost::shared_ptr<Journal> journal, const std::string& name,
                                                    const Guid& parentGroup, const Guid& guid,
                                                    boost::shared_ptr<EntrySubscription<I>> subscription) {
        const boost::shared_ptr<Account> account =
            boost::make_shared<Account>(connections, std::move(subscription), std::move(journal));
        account->m_row.account_type = type;
        account->Stamp();
        account->SetName(name);
        account->SetParentGroup(parentGroup);
        account->Entry::Create(NewGuidIfNil(guid));
        return account;
    }

private:
    void SetFlag(std::int32_t& flag, bool value) {
        flag = value ? 1 : 0;
        this->Stamp();
    }

    std::tuple<KindRows...> m_kindRows{};
};

}  // namespace vlt::dao
