// The steps that the web and application account contexts share for logins, which one login
// record may lend to several accounts of either kind through account-login links. Every
// failure is thrown as oxa::CheckResultFailedException with the code that the calling
// context answers (the guarded frame, bl/guarded_context_frame.h, catches it); what was
// written before a failure stays in the transaction's working copy.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "bl/idatabase_distributor.h"
#include "dao/guid.h"
#include "dao/iaccount_login.h"
#include "dao/iaccounts_database.h"
#include "dao/ilogin.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl::helpers {

class AccountLoginLinks {
public:
    using DatabasePtr = boost::shared_ptr<vlt::dao::IAccountsDatabase>;

    // A new link (with a fresh GUID) of the login to the account, whether or not one ties
    // them already. A null database is a require violation; no link made: 0x8000004b.
    static void CreateAccountLoginLink(DatabasePtr accountDatabase, const oxa::guid_t& accountGuid,
                                       const oxa::guid_t& loginGuid);

    // The first of the links that ties accountGuid, looked up in the current accounts
    // database; empty when none does or no database is there. A link GUID without a link
    // record: 0x8000004b.
    static boost::shared_ptr<vlt::dao::IAccountLogin> FindAccountLoginLink(IDatabaseDistributor& distributor,
                                                                          const std::vector<vlt::dao::Guid>& linkGuids,
                                                                          const oxa::guid_t& accountGuid);

    // Gives the transaction's login record back the user name, password, comment and
    // expiration date that the vault holds for it, and stores it. No record, no committed
    // database or no such login there: 0x8000004b.
    static void RestoreCommittedLogin(IDatabaseDistributor& distributor,
                                      const boost::shared_ptr<vlt::dao::ILogin>& loginRecord);

    // The account of each link of the login that is not marked deleted, in the order of the
    // link GUIDs, whatever the account's kind. No login: 0x8000004b, accountGuids untouched;
    // a link without record: 0x8000004b, the accounts before it kept.
    static void GetLinkedAccountGuids(DatabasePtr database, const oxa::guid_t& loginGuid,
                                      oxa::types::vector_t<oxa::guid_t>& accountGuids);

    // Takes a login that several accounts share away from the account (of either kind):
    // the account gets a new login of its own with the values that the login has in the
    // transaction, whose GUID goes to newLoginGuid; the shared login gets back its values in
    // the vault. No login or no such account: 0x80000046; fewer than two links: 0x8000006a;
    // no link to the account: 0x8000004c (nothing changed in these cases).
    static void UnlinkLoginFromAccount(IDatabaseDistributor& distributor, DatabasePtr database,
                                       const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid,
                                       oxa::guid_t& newLoginGuid);
};

}  // namespace vlt::bl::helpers
