#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/guid.h"
#include "dao/ibookmark.h"
#include "dao/ievents.h"
#include "dao/igroup.h"

namespace vlt::dao {

// The bookmarks and bookmark groups of one data-access object. Look-ups make a fresh entry
// each call (empty when nothing of that kind has the GUID); listings read every connection
// of the data-access object and give each GUID once, ascending by its bytes, leaving out the
// entries marked deleted when excludeDeleted is set. A nil GUID given to a create stands for
// a new random one. The database is owned through a shared pointer to its concrete class and
// is never deleted through this interface.
class IBookmarksDatabase {
public:
    virtual boost::shared_ptr<IBookmark> GetBookmark(const Guid& guid) = 0;
    virtual boost::shared_ptr<IGroup> GetBookmarkGroup(const Guid& guid) = 0;
    // The bookmark group with the fixed root GUID; empty when it is not stored.
    virtual boost::shared_ptr<IGroup> GetRootBookmarkGroup() = 0;
    // A stored bookmark with that name and parent group (not checked) and an empty URL.
    virtual boost::shared_ptr<IBookmark> CreateBookmark(const std::string& name, const Guid& parentGroup,
                                                        const Guid& guid) = 0;
    // A stored bookmark group; mind the argument order, parent group first.
    virtual boost::shared_ptr<IGroup> CreateBookmarkGroup(const Guid& parentGroup, const std::string& name,
                                                          const Guid& guid) = 0;
    virtual std::vector<Guid> GetAllBookmarkGuids(bool excludeDeleted) = 0;
    // The bookmarks whose name is name exactly.
    virtual std::vector<Guid> FindBookmarkGuidsByName(const std::string& name, bool excludeDeleted) = 0;
    // The bookmark groups whose name is name exactly (the root group included).
    virtual std::vector<Guid> FindBookmarkGroupGuidsByName(const std::string& name, bool excludeDeleted) = 0;
    // Every bookmark group but the root group.
    virtual std::vector<Guid> GetAllBookmarkGroupGuids(bool excludeDeleted) = 0;
    // The entries of any kind that own a key/value pair with key.
    virtual std::vector<Guid> FindEntryGuidsByKey(const std::string& key, bool excludeDeleted) = 0;
    // Ordinary (deferred) subscriptions of every bookmark or bookmark-group change made
    // through the notification center, whatever the connection. The sink is not owned:
    // unsubscribe it before it goes. std::logic_error "Null pointer argument", "Events
    // already subscribed".
    virtual void SubscribeBookmarkEvents(IEvents<IBookmark>* events) = 0;
    virtual void SubscribeBookmarkGroupEvents(IEvents<IGroup>* events) = 0;
    // Removes what the subscription added; nothing when it is not there.
    virtual void UnsubscribeBookmarkEvents(IEvents<IBookmark>* events) = 0;
    virtual void UnsubscribeBookmarkGroupEvents(IEvents<IGroup>* events) = 0;

protected:
    ~IBookmarksDatabase() = default;
};

}  // namespace vlt::dao
