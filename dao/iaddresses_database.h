#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/guid.h"
#include "dao/iaddress.h"
#include "dao/ientry_record.h"
#include "dao/ievents.h"
#include "dao/igroup.h"

namespace vlt::dao {

// The addresses, their records and their groups of one data-access object. Look-ups make a
// fresh entry each call (empty when nothing of that kind has the GUID); a look-up may copy
// an entry found on a lower connection into the working one. Listings read every connection
// and give each GUID once, ascending by its bytes, leaving out the entries marked deleted
// when excludeDeleted is set. A nil GUID given to a create stands for a new random one.
// Failures are exceptions. The database is owned through a shared pointer to its concrete
// class and is never deleted through this interface.
class IAddressesDatabase {
public:
    virtual boost::shared_ptr<IAddress> GetAddress(const Guid& guid) = 0;
    virtual boost::shared_ptr<IEntryRecord> GetAddressRecord(const Guid& guid) = 0;
    virtual boost::shared_ptr<IGroup> GetAddressGroup(const Guid& guid) = 0;
    // The address group with the fixed root GUID; empty when it is not stored.
    virtual boost::shared_ptr<IGroup> GetRootGroup() = 0;
    // A stored address with that name and parent group (not checked), neither default nor
    // active. Mind the argument orders: name first here, parent group first for a group.
    virtual boost::shared_ptr<IAddress> CreateAddress(const std::string& name, const Guid& parentGroup,
                                                      const Guid& guid) = 0;
    virtual boost::shared_ptr<IGroup> CreateAddressGroup(const Guid& parentGroup, const std::string& name,
                                                         const Guid& guid) = 0;
    // A stored record; the value is stored as given.
    virtual boost::shared_ptr<IEntryRecord> CreateAddressRecord(const std::string& type, const std::string& value,
                                                                const Guid& owner, const Guid& guid) = 0;
    virtual std::vector<Guid> GetAllAddresses(bool excludeDeleted) = 0;
    // Every address group but the root group.
    virtual std::vector<Guid> GetAllAddressGroups(bool excludeDeleted) = 0;
    virtual std::vector<Guid> GetAllAddressRecords(bool excludeDeleted) = 0;
    // The addresses whose name is name exactly.
    virtual std::vector<Guid> GetAddressesByName(const std::string& name, bool excludeDeleted) = 0;
    // The address groups whose name is name exactly (the root group included).
    virtual std::vector<Guid> GetAddressGroupsByName(const std::string& name, bool excludeDeleted) = 0;
    virtual std::vector<Guid> GetAddressesByActive(bool active, bool excludeDeleted) = 0;
    // An address flagged default: the first connection whose last such row is taken
    // answers; empty when none.
    virtual boost::shared_ptr<IAddress> GetDefaultAddress(bool excludeDeleted) = 0;
    // Ordinary (deferred) subscriptions of every change of the kind made through the
    // notification center, whatever the connection. The sink is not owned: unsubscribe it
    // before it goes. std::logic_error "Null pointer argument", "Events already subscribed".
    virtual void Subscribe(IEvents<IAddress>* events) = 0;
    virtual void Subscribe(IEvents<IEntryRecord>* events) = 0;
    virtual void Subscribe(IEvents<IGroup>* events) = 0;
    // Removes what the subscription added; nothing when it is not there.
    virtual void Unsubscribe(IEvents<IAddress>* events) = 0;
    virtual void Unsubscribe(IEvents<IEntryRecord>* events) = 0;
    virtual void Unsubscribe(IEvents<IGroup>* events) = 0;

protected:
    ~IAddressesDatabase() = default;
};

}  // namespace vlt::dao
