#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/account_type.h"
#include "dao/database.h"
#include "dao/group_impl.h"
#include "dao/guid.h"
#include "dao/iaccount_group.h"
#include "dao/journal.h"
#include "dao/new_guid.h"
#include "dao/schema_rows.h"
#include "dao/subscription.h"

namespace vlt::dao {

// The account group entries of both account types (I is IWebAccountGroup or
// IAppAccountGroup): three rows under one GUID text, the entries row (entry_table "groups"),
// the groups row (group_table "accounts", category 0) and the account_groups row (parent
// group, account type). Children are the accounts and the account groups whose parent_group
// is the group's GUID text, whatever their account type.
template <typename I>
class BaseAccountGroupImpl : public GroupImpl<I, accounts::AccountGroup, accounts::Account> {
    using Base = GroupImpl<I, accounts::AccountGroup, accounts::Account>;

public:
    using Base::Base;

    std::int32_t GetAccountType() const override { return this->m_groupRow.account_type; }
};

// The final group class of one account type (Type is 1 for web accounts, 0 for application
// accounts); its events go to the list of I.
template <typename I, AccountType::Type Type>
class AccountGroupImpl final : public BaseAccountGroupImpl<I> {
    using Base = BaseAccountGroupImpl<I>;

public:
    using typename Base::Subscription;
    using Base::Base;

    // A group holding copies of source's three rows, for another data-access object (its
    // connections, its list of I and its journal); writes nothing.
    AccountGroupImpl(const AccountGroupImpl& source, const ConnectionList& connections,
                     boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal)
        : Base(source.GetEntryRow(), source.GetRow(), source.GetGroupRow(), connections, std::move(subscription),
               std::move(journal)) {}

    // Makes and stores a new group: the account type, the modification time now and not
    // synchronized, the parent group and the name (each stamping), then Create under guid (a
    // new random version-4 GUID for the nil one), which writes the three rows on the working
    // connection of connections and posts OnAdded on subscription. Nothing checks that the
    // parent exists; SQLite3Exception code 19 when guid is taken.
    static boost::shared_ptr<I> CreateAccountGroupEntry(const ConnectionList& connections,
                                                        boost::shared_ptr<Journal> journal, const Guid& parentGroup,
                                                        const std::string& name, const Guid& guid,
                                                        boost::shared_ptr<Subscription> subscription) {
        const boost::shared_ptr<AccountGroupImpl> group =
            boost::make_shared<AccountGroupImpl>(connections, std::move(subscription), std::move(journal));
        group->m_groupRow.account_type = Type;
        group->Stamp();
        group->SetParentGroup(parentGroup);
        group->SetName(name);
        group->Create(NewGuidIfNil(guid));
        return group;
    }
};

using WebAccountGroupImpl = AccountGroupImpl<IWebAccountGroup, AccountType::Web>;
using AppAccountGroupImpl = AccountGroupImpl<IAppAccountGroup, AccountType::Application>;

}  // namespace vlt::dao
