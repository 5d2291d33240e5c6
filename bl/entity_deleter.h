// Removal of stored entries. An entry is never erased: it is marked deleted and stored, so
// that listings leave it out and the cloud synchronizer can send the deletion. A group's
// entries first move to the root group of their family.
#pragma once

#include <boost/shared_ptr.hpp>

#include "dao/iaccount_group.h"
#include "dao/iaccounts_database.h"
#include "dao/iapp_account.h"
#include "dao/iidentities_database.h"
#include "dao/ilogin.h"
#include "dao/isecure_memos_database.h"
#include "dao/iweb_account.h"

namespace vlt::bl::helpers {

struct EntityGroupReplacer {
    // Moves every entry of group (those marked deleted too) to the root group of its family,
    // quietly: each keeps its modification time, is marked not synchronized so that the move
    // is sent, and is stored before the next is read. The group itself is not changed.
    // An entry listed by the group that cannot be found is an invariant violation
    // ("currentChild"); the entries moved before it stay moved. Instances:
    // (IAccountsDatabase, IWebAccountGroup), (IAccountsDatabase, IAppAccountGroup),
    // (ISecureMemosDatabase, IGroup).
    template <class EntityDatabaseType, class EntityGroupType>
    static void ReplaceAllChildrenToRootGroup(boost::shared_ptr<EntityDatabaseType> database,
                                              boost::shared_ptr<EntityGroupType> group);
};

// Each marks its record deleted (which stamps it and clears its synchronized mark) and
// stores it; links and kind rows stay. The database is used by the group deleters only,
// which first move the group's entries to the root group.
void DeleteWebAccount(boost::shared_ptr<vlt::dao::IAccountsDatabase> database,
                      boost::shared_ptr<vlt::dao::IWebAccount> record);
void DeleteAppAccount(boost::shared_ptr<vlt::dao::IAccountsDatabase> database,
                      boost::shared_ptr<vlt::dao::IAppAccount> record);
void DeleteLogin(boost::shared_ptr<vlt::dao::IAccountsDatabase> database, boost::shared_ptr<vlt::dao::ILogin> record);
void DeleteSecureMemo(boost::shared_ptr<vlt::dao::ISecureMemosDatabase> database,
                      boost::shared_ptr<vlt::dao::ISecureMemo> record);
void DeleteIdentity(boost::shared_ptr<vlt::dao::IIdentitiesDatabase> database,
                    boost::shared_ptr<vlt::dao::IIdentity> record);
void DeleteWebAccountGroup(boost::shared_ptr<vlt::dao::IAccountsDatabase> database,
                           boost::shared_ptr<vlt::dao::IWebAccountGroup> record);
void DeleteAppAccountGroup(boost::shared_ptr<vlt::dao::IAccountsDatabase> database,
                           boost::shared_ptr<vlt::dao::IAppAccountGroup> record);
void DeleteSecureMemoGroup(boost::shared_ptr<vlt::dao::ISecureMemosDatabase> database,
                           boost::shared_ptr<vlt::dao::IGroup> record);

}  // namespace vlt::bl::helpers
