#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/apply_type.h"
#include "dao/account_type.h"
#include "dao/base_entries_database.h"
#include "dao/collectors.h"
#include "dao/iaccounts_database.h"
#include "dao/ievents.h"
#include "dao/schema_rows.h"

namespace vlt::dao {

// The accounts database of one data-access object (IAccountsDatabase). It makes the entries
// of the family (each with a copy of the connection list, its kind's list of the notification
// center and the journal), lists GUIDs by content over the connection list, and keeps the
// family consistent: its six own sinks hear, at once and also inside an open transaction,
// every change that an entry of the family posts through this database's working
// connection, and carry a deletion over to the dependent entries:
//
//   account marked deleted  -> its live links and live icons marked deleted
//   account deleted         -> its links and its live icons deleted
//   link marked deleted     -> its login marked deleted when no live link is left to it
//   link deleted            -> its login deleted when no link is left to it; an account whose
//                              default link it was takes its first remaining link (or none)
//   login marked deleted    -> its live links marked deleted
//   login deleted           -> its links deleted
//   group marked deleted    -> its live accounts and live subgroups marked deleted
//   group deleted           -> its accounts and subgroups deleted
//
// Each step flushes or deletes an entry, which posts again, so the cascades chain. Changes
// posted through other connections (other data-access objects) cause none. An exception of
// a cascade reaches the entry operation that posted; what was done before stays done.
//
// No lock of its own: each call makes its own entries; the cascades run on the posting
// thread. Made with boost::make_shared by the data-access object and handed out as
// boost::shared_ptr<IAccountsDatabase>.
class AccountsDatabase final : public BaseEntriesDatabase<IAccountsDatabase>,
                               public IEvents<IWebAccount>,
                               public IEvents<IAppAccount>,
                               public IEvents<IAccountLogin>,
                               public IEvents<ILogin>,
                               public IEvents<IWebAccountGroup>,
                               public IEvents<IAppAccountGroup> {
public:
    // Subscribes the six sinks (source: the working connection, immediate) on the lists of
    // web accounts, application accounts, logins, links, web-account groups and
    // application-account groups, in this order. std::out_of_range for an empty connection
    // list, DaoAccessViolationException when the working connection is gone.
    AccountsDatabase(const ConnectionList& connections, const boost::shared_ptr<NotificationCenter>& center,
                     const boost::shared_ptr<Journal>& journal);
    // Removes the six sinks from their lists in the same order. Nothing else is written.
    ~AccountsDatabase();

    // Creates the family's tables on the working connection when they are missing, then the
    // two root groups when the lookups find none (parent the nil GUID, name "Root").
    void CreateTables();

    // ---- IAccountsDatabase ----
    boost::shared_ptr<ILogin> GetLogin(const Guid& guid) override;
    boost::shared_ptr<IWebAccount> GetWebAccount(const Guid& guid) override;
    boost::shared_ptr<IAppAccount> GetAppAccount(const Guid& guid) override;
    boost::shared_ptr<IAccount> GetAccount(const Guid& guid) override;
    boost::shared_ptr<IAppAccountGroup> GetAppAccountGroup(const Guid& guid) override;
    boost::shared_ptr<IWebAccountGroup> GetWebAccountGroup(const Guid& guid) override;
    boost::shared_ptr<IWebAccountGroup> GetRootWebAccountGroup() override;
    boost::shared_ptr<IAppAccountGroup> GetRootAppAccountGroup() override;
    boost::shared_ptr<IAccountLogin> GetAccountLogin(const Guid& guid) override;
    boost::shared_ptr<IAccountIcon> GetAccountIcon(const Guid& guid) override;

    boost::shared_ptr<IWebAccount> CreateWebAccount(const std::string& name, const Guid& parentGroup,
                                                    const Guid& guid) override;
    boost::shared_ptr<IAppAccount> CreateAppAccount(const std::string& name, const Guid& parentGroup,
                                                    const Guid& guid) override;
    boost::shared_ptr<ILogin> CreateLogin(const std::string& userName, const Guid& guid) override;
    boost::shared_ptr<ILogin> CreateLoginForAccount(const std::string& userName, const Guid& account,
                                                    const Guid& linkGuid, const Guid& loginGuid) override;
    boost::shared_ptr<IAccountLogin> CreateAccountLogin(const Guid& account, const Guid& login,
                                                        const Guid& guid) override;
    boost::shared_ptr<IWebAccountGroup> CreateWebAccountGroup(const Guid& parentGroup, const std::string& name,
                                                              const Guid& guid) override;
    boost::shared_ptr<IAppAccountGroup> CreateAppAccountGroup(const Guid& parentGroup, const std::string& name,
                                                              const Guid& guid) override;
    boost::shared_ptr<IAccountIcon> CreateAccountIcon(const Guid& account, std::int32_t sizeType,
                                                      const Guid& guid) override;

    std::vector<Guid> GetWebAccountGuids(bool skipDeleted) override;
    std::vector<Guid> GetAppAccountGuids(bool skipDeleted) override;
    std::vector<Guid> GetFavoriteWebAccountGuids(bool skipDeleted) override;
    std::vector<Guid> GetFavoriteAppAccountGuids(bool skipDeleted) override;
    std::vector<Guid> GetLoginGuids(bool skipDeleted) override;
    std::vector<Guid> GetAccountLoginGuids(bool skipDeleted) override;
    std::vector<Guid> GetAccountIconGuids(bool skipDeleted) override;
    std::vector<Guid> FindWebAccountGuidsByName(const std::string& name, bool skipDeleted) override;
    std::vector<Guid> FindAppAccountGuidsByName(const std::string& name, bool skipDeleted) override;
    std::vector<Guid> FindWebAccountGuidsByUrlPart(const std::string& url, unsigned applyType,
                                                   bool skipDeleted) override;
    std::vector<Guid> FindAppAccountGuidsByPath(const std::string& path, PathApplyType::Type applyType,
                                                bool skipDeleted) override;
    std::vector<Guid> FindAppAccountGuidsByHardwareAndPath(const std::string& hardwareId, const std::string& path,
                                                           PathApplyType::Type applyType, bool skipDeleted) override;
    std::vector<Guid> FindAppAccountGuidsByNameAndHardware(const std::string& name, const std::string& hardwareId,
                                                           bool skipDeleted) override;
    boost::shared_ptr<IWebAccount> FindBestWebAccountForUrl(const std::string& url, bool skipDeleted) override;
    std::vector<Guid> GetWebAccountGroupGuids(bool skipDeleted) override;
    std::vector<Guid> GetAppAccountGroupGuids(bool skipDeleted) override;
    std::vector<Guid> FindWebAccountGroupGuidsByName(const std::string& name, bool skipDeleted) override;
    std::vector<Guid> FindAppAccountGroupGuidsByName(const std::string& name, bool skipDeleted) override;
    std::vector<Guid> FindWebAccountGuidsByActiveFlag(bool isActive, bool skipDeleted) override;
    std::vector<Guid> FindAppAccountGuidsByActiveFlag(bool isActive, bool skipDeleted) override;
    std::vector<Guid> FindWebAccountGuidsByKey(const std::string& key, bool skipDeleted) override;
    std::vector<Guid> FindAppAccountGuidsByKey(const std::string& key, bool skipDeleted) override;

    void SubscribeLoginEvents(IEvents<ILogin>* events) override;
    void SubscribeWebAccountEvents(IEvents<IWebAccount>* events) override;
    void SubscribeAppAccountEvents(IEvents<IAppAccount>* events) override;
    void SubscribeAccountLoginEvents(IEvents<IAccountLogin>* events) override;
    void SubscribeAppAccountGroupEvents(IEvents<IAppAccountGroup>* events) override;
    void SubscribeWebAccountGroupEvents(IEvents<IWebAccountGroup>* events) override;
    void SubscribeAccountIconEvents(IEvents<IAccountIcon>* events) override;
    void UnsubscribeLoginEvents(IEvents<ILogin>* events) override;
    void UnsubscribeWebAccountEvents(IEvents<IWebAccount>* events) override;
    void UnsubscribeAppAccountEvents(IEvents<IAppAccount>* events) override;
    void UnsubscribeAccountLoginEvents(IEvents<IAccountLogin>* events) override;
    void UnsubscribeAppAccountGroupEvents(IEvents<IAppAccountGroup>* events) override;
    void UnsubscribeWebAccountGroupEvents(IEvents<IWebAccountGroup>* events) override;
    void UnsubscribeAccountIconEvents(IEvents<IAccountIcon>* events) override;

    // ---- the six sinks: the cascades ----
    void OnAdded(boost::shared_ptr<IWebAccount> account) override;
    void OnChanged(boost::shared_ptr<IWebAccount> account) override;
    void OnDeleted(boost::shared_ptr<IWebAccount> account) override;
    void OnAdded(boost::shared_ptr<IAppAccount> account) override;
    void OnChanged(boost::shared_ptr<IAppAccount> account) override;
    void OnDeleted(boost::shared_ptr<IAppAccount> account) override;
    void OnAdded(boost::shared_ptr<IAccountLogin> link) override;
    void OnChanged(boost::shared_ptr<IAccountLogin> link) override;
    void OnDeleted(boost::shared_ptr<IAccountLogin> link) override;
    void OnAdded(boost::shared_ptr<ILogin> login) override;
    void OnChanged(boost::shared_ptr<ILogin> login) override;
    void OnDeleted(boost::shared_ptr<ILogin> login) override;
    void OnAdded(boost::shared_ptr<IWebAccountGroup> group) override;
    void OnChanged(boost::shared_ptr<IWebAccountGroup> group) override;
    void OnDeleted(boost::shared_ptr<IWebAccountGroup> group) override;
    void OnAdded(boost::shared_ptr<IAppAccountGroup> group) override;
    void OnChanged(boost::shared_ptr<IAppAccountGroup> group) override;
    void OnDeleted(boost::shared_ptr<IAppAccountGroup> group) override;

    // The collector of FindBestWebAccountForUrl: per apply type, the first web account that
    // the connections give (key: web_sites.apply_type and the url_parts guid).
    class UrlPartsCollector
        : public BasicCollector<accounts::UrlParts, std::pair<UrlApplyType::Type, Guid>> {
    public:
        using BasicCollector::BasicCollector;

        std::pair<UrlApplyType::Type, Guid> GetKey() const override;
        // Keeps the first GUID of each apply type.
        void AddKey(const std::pair<UrlApplyType::Type, Guid>& key) override;

        // The web_sites row of the statement, beside the url_parts row.
        accounts::WebSite webSite{};
        // Ascending apply type: the first entry is the most specific match.
        std::map<UrlApplyType::Type, Guid> accounts;
    };

private:
    // The bodies that the slot pairs of the two account types share.
    std::vector<Guid> GetAccountGuids(AccountType::Type type, bool skipDeleted) const;
    std::vector<Guid> GetFavoriteAccountGuids(AccountType::Type type, bool skipDeleted) const;
    std::vector<Guid> FindAccountGuidsByName(const std::string& name, AccountType::Type type, bool skipDeleted) const;
    std::vector<Guid> FindAccountGroupGuids(AccountType::Type type, bool skipDeleted) const;
    std::vector<Guid> FindAccountGroupGuidsByName(const std::string& name, AccountType::Type type,
                                                  bool skipDeleted) const;
    std::vector<Guid> FindAccountGuidsByActiveFlag(bool isActive, AccountType::Type type, bool skipDeleted) const;
    std::vector<Guid> FindAccountGuidsByKey(const std::string& key, AccountType::Type type, bool skipDeleted) const;

    // The cascades that the two account types share.
    void OnAccountChanged(IAccount& account);
    void OnAccountDeleted(IAccount& account);

    // Removes the six sinks from their lists (also those a failed construction made).
    void UnsubscribeOwnSinks() noexcept;
};

}  // namespace vlt::dao
