#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/guid.h"
#include "dao/idatabase_entry.h"
#include "dao/ievents.h"
#include "dao/igroup.h"
#include "dao/isecure_memo.h"

namespace vlt::dao {

// The secure memos and memo groups of one data-access object. Look-ups make a fresh entry
// each call (empty when nothing of that kind has the GUID); listings read every connection
// of the data-access object and give each GUID once, ascending by its bytes, leaving out the
// entries marked deleted when excludeDeleted is set. A nil GUID given to a create stands for
// a new random one. The database is owned through a shared pointer to its concrete class and
// is never deleted through this interface.
class ISecureMemosDatabase {
public:
    virtual boost::shared_ptr<ISecureMemo> GetSecureMemo(const Guid& guid) = 0;
    virtual boost::shared_ptr<IGroup> GetSecureMemoGroup(const Guid& guid) = 0;
    // The memo group with the fixed root GUID; empty when it is not stored.
    virtual boost::shared_ptr<IGroup> GetRootSecureMemoGroup() = 0;
    // A stored memo with that name and parent group (not checked) and no content.
    virtual boost::shared_ptr<ISecureMemo> CreateSecureMemo(const std::string& name, const Guid& parentGroup,
                                                            const Guid& guid) = 0;
    // A stored memo group; mind the argument order, parent group first.
    virtual boost::shared_ptr<IGroup> CreateSecureMemoGroup(const Guid& parentGroup, const std::string& name,
                                                            const Guid& guid) = 0;
    virtual std::vector<Guid> GetAllSecureMemoGuids(bool excludeDeleted) = 0;
    // The memos whose name is name exactly.
    virtual std::vector<Guid> FindSecureMemoGuidsByName(const std::string& name, bool excludeDeleted) = 0;
    // The memo groups whose name is name exactly (the root group included).
    virtual std::vector<Guid> FindSecureMemoGroupGuidsByName(const std::string& name, bool excludeDeleted) = 0;
    // Every memo group but the root group.
    virtual std::vector<Guid> GetAllSecureMemoGroupGuids(bool excludeDeleted) = 0;
    // The entries of any kind that own a key/value pair with key.
    virtual std::vector<Guid> FindEntryGuidsByKey(const std::string& key, bool excludeDeleted) = 0;
    // Ordinary (deferred) subscriptions of every memo or memo-group change made through the
    // notification center, whatever the connection. The sink is not owned: unsubscribe it
    // before it goes. std::logic_error "Null pointer argument", "Events already subscribed".
    virtual void SubscribeSecureMemoEvents(IEvents<ISecureMemo>* events) = 0;
    virtual void SubscribeSecureMemoGroupEvents(IEvents<IGroup>* events) = 0;
    // Removes what the subscription added; nothing when it is not there.
    virtual void UnsubscribeSecureMemoEvents(IEvents<ISecureMemo>* events) = 0;
    virtual void UnsubscribeSecureMemoGroupEvents(IEvents<IGroup>* events) = 0;

protected:
    ~ISecureMemosDatabase() = default;
};

}  // namespace vlt::dao
