#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/database.h"
#include "dao/grouped_entries_database.h"
#include "dao/guid.h"
#include "dao/isecure_memos_database.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "dao/secure_memo_group_impl.h"
#include "dao/secure_memo_impl.h"

namespace vlt::dao {

// The secure memos database of one data-access object, made with boost::make_shared over
// the data-access object's connection list, notification center and journal (none for the
// one over the vault file). Memos are SecureMemoImpl entries (table "secure_memos"), memo
// groups SecureMemoGroupImpl entries (group_table "secure_memos", table
// "secure_memo_groups"), under the root group RootSecureMemoGroupGuid(). Group deletions are
// carried down as GroupedEntriesDatabase tells.
//
// The memo and group listings apply the journal, so that a memo or group that a working copy
// renamed or removed is not found any more under its old state in the vault file behind it.
// FindEntryGuidsByKey does not: the pairs of an entry are not copied along with it, so they
// may be on the vault file alone.
class SecureMemosDatabase final
    : public GroupedEntriesDatabase<ISecureMemosDatabase, SecureMemoImpl, SecureMemoGroupImpl,
                                    NotificationCenter::kSecureMemos, NotificationCenter::kSecureMemoGroups> {
public:
    SecureMemosDatabase(const ConnectionList& connections, const boost::shared_ptr<NotificationCenter>& center,
                        const boost::shared_ptr<Journal>& journal);

    boost::shared_ptr<ISecureMemo> GetSecureMemo(const Guid& guid) override;
    boost::shared_ptr<IGroup> GetSecureMemoGroup(const Guid& guid) override;
    boost::shared_ptr<IGroup> GetRootSecureMemoGroup() override;
    boost::shared_ptr<ISecureMemo> CreateSecureMemo(const std::string& name, const Guid& parentGroup,
                                                    const Guid& guid) override;
    boost::shared_ptr<IGroup> CreateSecureMemoGroup(const Guid& parentGroup, const std::string& name,
                                                    const Guid& guid) override;
    std::vector<Guid> GetAllSecureMemoGuids(bool excludeDeleted) override;
    std::vector<Guid> FindSecureMemoGuidsByName(const std::string& name, bool excludeDeleted) override;
    std::vector<Guid> FindSecureMemoGroupGuidsByName(const std::string& name, bool excludeDeleted) override;
    std::vector<Guid> GetAllSecureMemoGroupGuids(bool excludeDeleted) override;
    std::vector<Guid> FindEntryGuidsByKey(const std::string& key, bool excludeDeleted) override;
    void SubscribeSecureMemoEvents(IEvents<ISecureMemo>* events) override;
    void SubscribeSecureMemoGroupEvents(IEvents<IGroup>* events) override;
    void UnsubscribeSecureMemoEvents(IEvents<ISecureMemo>* events) override;
    void UnsubscribeSecureMemoGroupEvents(IEvents<IGroup>* events) override;
};

}  // namespace vlt::dao
