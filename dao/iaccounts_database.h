#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/apply_type.h"
#include "dao/entity_interfaces_fwd.h"
#include "dao/guid.h"
#include "dao/ievents.h"

namespace vlt::dao {

class IAccount;

// The accounts family of one view of the vault (the vault file, or the working copy of an
// open transaction): web and application accounts, logins, the links between accounts and
// logins, account icons and the account groups of both account types.
//
// Entries come as shared pointers, empty when nothing is stored under the GUID. GUID lists
// hold each GUID once, in ascending order of the 16 bytes; skipDeleted leaves out entries
// marked deleted (and lower copies of them). Texts are UTF-8 and compared byte for byte.
// Reads go over the whole connection list; a connection that is gone fails with
// DaoAccessViolationException "Access violation". Engine failures are SQLite3Exception.
//
// The object is destroyed through the shared pointer that made it, never through this
// interface.
class IAccountsDatabase {
public:
    // ---- one stored entry by GUID (a copy is made in the working connection when only a
    //      lower connection holds it) ----
    virtual boost::shared_ptr<ILogin> GetLogin(const Guid& guid) = 0;
    virtual boost::shared_ptr<IWebAccount> GetWebAccount(const Guid& guid) = 0;
    virtual boost::shared_ptr<IAppAccount> GetAppAccount(const Guid& guid) = 0;
    // The web account with the GUID, else the application account with it.
    virtual boost::shared_ptr<IAccount> GetAccount(const Guid& guid) = 0;
    virtual boost::shared_ptr<IAppAccountGroup> GetAppAccountGroup(const Guid& guid) = 0;
    virtual boost::shared_ptr<IWebAccountGroup> GetWebAccountGroup(const Guid& guid) = 0;
    // The roots of the two group trees ("45B4DAF6-A58D-4C68-ACC0-E8E8EB8BC2E3" and
    // "2879627F-A072-48E6-AB8F-0C06A1427363"); empty when the vault has none.
    virtual boost::shared_ptr<IWebAccountGroup> GetRootWebAccountGroup() = 0;
    virtual boost::shared_ptr<IAppAccountGroup> GetRootAppAccountGroup() = 0;
    virtual boost::shared_ptr<IAccountLogin> GetAccountLogin(const Guid& guid) = 0;
    virtual boost::shared_ptr<IAccountIcon> GetAccountIcon(const Guid& guid) = 0;

    // ---- new entries, stored on the working connection (OnAdded posted). A nil guid makes
    //      a random version-4 GUID; any other is used as given (SQLite3Exception code 19 when
    //      it is taken). Referenced accounts, logins and groups are not checked. ----
    virtual boost::shared_ptr<IWebAccount> CreateWebAccount(const std::string& name, const Guid& parentGroup,
                                                            const Guid& guid) = 0;
    virtual boost::shared_ptr<IAppAccount> CreateAppAccount(const std::string& name, const Guid& parentGroup,
                                                            const Guid& guid) = 0;
    virtual boost::shared_ptr<ILogin> CreateLogin(const std::string& userName, const Guid& guid) = 0;
    // CreateLogin, then a link of the new login to account; the login stays when the link
    // cannot be made.
    virtual boost::shared_ptr<ILogin> CreateLoginForAccount(const std::string& userName, const Guid& account,
                                                            const Guid& linkGuid, const Guid& loginGuid) = 0;
    virtual boost::shared_ptr<IAccountLogin> CreateAccountLogin(const Guid& account, const Guid& login,
                                                                const Guid& guid) = 0;
    virtual boost::shared_ptr<IWebAccountGroup> CreateWebAccountGroup(const Guid& parentGroup,
                                                                      const std::string& name, const Guid& guid) = 0;
    virtual boost::shared_ptr<IAppAccountGroup> CreateAppAccountGroup(const Guid& parentGroup,
                                                                      const std::string& name, const Guid& guid) = 0;
    virtual boost::shared_ptr<IAccountIcon> CreateAccountIcon(const Guid& account, std::int32_t sizeType,
                                                              const Guid& guid) = 0;

    // ---- GUID lists ----
    virtual std::vector<Guid> GetWebAccountGuids(bool skipDeleted) = 0;
    virtual std::vector<Guid> GetAppAccountGuids(bool skipDeleted) = 0;
    virtual std::vector<Guid> GetFavoriteWebAccountGuids(bool skipDeleted) = 0;
    virtual std::vector<Guid> GetFavoriteAppAccountGuids(bool skipDeleted) = 0;
    virtual std::vector<Guid> GetLoginGuids(bool skipDeleted) = 0;
    virtual std::vector<Guid> GetAccountLoginGuids(bool skipDeleted) = 0;
    virtual std::vector<Guid> GetAccountIconGuids(bool skipDeleted) = 0;
    // The accounts of the type whose name equals name.
    virtual std::vector<Guid> FindWebAccountGuidsByName(const std::string& name, bool skipDeleted) = 0;
    virtual std::vector<Guid> FindAppAccountGuidsByName(const std::string& name, bool skipDeleted) = 0;
    // The web accounts of apply type applyType whose URL part of that type equals the same
    // part of url (FillUrlParts). Empty when url does not parse or its part is empty;
    // std::logic_error "Invalid argument" for an applyType above 7.
    virtual std::vector<Guid> FindWebAccountGuidsByUrlPart(const std::string& url, unsigned applyType,
                                                           bool skipDeleted) = 0;
    virtual std::vector<Guid> FindAppAccountGuidsByPath(const std::string& path, PathApplyType::Type applyType,
                                                        bool skipDeleted) = 0;
    virtual std::vector<Guid> FindAppAccountGuidsByHardwareAndPath(const std::string& hardwareId,
                                                                   const std::string& path,
                                                                   PathApplyType::Type applyType,
                                                                   bool skipDeleted) = 0;
    virtual std::vector<Guid> FindAppAccountGuidsByNameAndHardware(const std::string& name,
                                                                   const std::string& hardwareId,
                                                                   bool skipDeleted) = 0;
    // The web account that applies to the page url most specifically (the smallest apply
    // type that matches; among several of one type, the first the connections give); empty
    // when url does not parse or nothing matches.
    virtual boost::shared_ptr<IWebAccount> FindBestWebAccountForUrl(const std::string& url, bool skipDeleted) = 0;
    // The account groups of the type but the type's root group.
    virtual std::vector<Guid> GetWebAccountGroupGuids(bool skipDeleted) = 0;
    virtual std::vector<Guid> GetAppAccountGroupGuids(bool skipDeleted) = 0;
    // The account groups of the type named name, the root group included.
    virtual std::vector<Guid> FindWebAccountGroupGuidsByName(const std::string& name, bool skipDeleted) = 0;
    virtual std::vector<Guid> FindAppAccountGroupGuidsByName(const std::string& name, bool skipDeleted) = 0;
    virtual std::vector<Guid> FindWebAccountGuidsByActiveFlag(bool isActive, bool skipDeleted) = 0;
    virtual std::vector<Guid> FindAppAccountGuidsByActiveFlag(bool isActive, bool skipDeleted) = 0;
    // The accounts of the type that own a key/value pair with key.
    virtual std::vector<Guid> FindWebAccountGuidsByKey(const std::string& key, bool skipDeleted) = 0;
    virtual std::vector<Guid> FindAppAccountGuidsByKey(const std::string& key, bool skipDeleted) = 0;

    // ---- change events of the family from every connection; while a transaction is open,
    //      a sink hears the changes when it commits and never when it rolls back. Subscribe:
    //      std::logic_error "Null pointer argument" for a null sink, "Events already
    //      subscribed" for a sink already there. A sink is unsubscribed before it is
    //      destroyed. ----
    virtual void SubscribeLoginEvents(IEvents<ILogin>* events) = 0;
    virtual void SubscribeWebAccountEvents(IEvents<IWebAccount>* events) = 0;
    virtual void SubscribeAppAccountEvents(IEvents<IAppAccount>* events) = 0;
    virtual void SubscribeAccountLoginEvents(IEvents<IAccountLogin>* events) = 0;
    virtual void SubscribeAppAccountGroupEvents(IEvents<IAppAccountGroup>* events) = 0;
    virtual void SubscribeWebAccountGroupEvents(IEvents<IWebAccountGroup>* events) = 0;
    virtual void SubscribeAccountIconEvents(IEvents<IAccountIcon>* events) = 0;
    virtual void UnsubscribeLoginEvents(IEvents<ILogin>* events) = 0;
    virtual void UnsubscribeWebAccountEvents(IEvents<IWebAccount>* events) = 0;
    virtual void UnsubscribeAppAccountEvents(IEvents<IAppAccount>* events) = 0;
    virtual void UnsubscribeAccountLoginEvents(IEvents<IAccountLogin>* events) = 0;
    virtual void UnsubscribeAppAccountGroupEvents(IEvents<IAppAccountGroup>* events) = 0;
    virtual void UnsubscribeWebAccountGroupEvents(IEvents<IWebAccountGroup>* events) = 0;
    virtual void UnsubscribeAccountIconEvents(IEvents<IAccountIcon>* events) = 0;

protected:
    ~IAccountsDatabase() = default;
};

}  // namespace vlt::dao
