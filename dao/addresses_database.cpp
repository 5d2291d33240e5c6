#include "dao/addresses_database.h"

#include <utility>

namespace vlt::dao {

AddressesDatabase::AddressesDatabase(ConnectionList connections, boost::shared_ptr<NotificationCenter> center,
                                     boost::shared_ptr<Journal> journal)
    : RecordFamilyDatabase(std::move(connections), std::move(center), std::move(journal)) {}

boost::shared_ptr<IAddress> AddressesDatabase::GetAddress(const Guid& guid) { return LoadMember(guid); }

boost::shared_ptr<IEntryRecord> AddressesDatabase::GetAddressRecord(const Guid& guid) { return LoadRecord(guid); }

boost::shared_ptr<IGroup> AddressesDatabase::GetAddressGroup(const Guid& guid) { return LoadGroup(guid); }

boost::shared_ptr<IGroup> AddressesDatabase::GetRootGroup() { return GetAddressGroup(AddressFamily::RootGroup()); }

boost::shared_ptr<IAddress> AddressesDatabase::CreateAddress(const std::string& name, const Guid& parentGroup,
                                                             const Guid& guid) {
    return CreateMember(name, parentGroup, guid);
}

boost::shared_ptr<IGroup> AddressesDatabase::CreateAddressGroup(const Guid& parentGroup, const std::string& name,
                                                                const Guid& guid) {
    return CreateGroup(parentGroup, name, guid);
}

boost::shared_ptr<IEntryRecord> AddressesDatabase::CreateAddressRecord(const std::string& type,
                                                                       const std::string& value, const Guid& owner,
                                                                       const Guid& guid) {
    return CreateRecord(type, value, owner, guid);
}

std::vector<Guid> AddressesDatabase::GetAllAddresses(bool excludeDeleted) { return AllMembers(excludeDeleted); }

std::vector<Guid> AddressesDatabase::GetAllAddressGroups(bool excludeDeleted) { return GroupsOnEveryConnection(excludeDeleted); }

std::vector<Guid> AddressesDatabase::GetAllAddressRecords(bool excludeDeleted) { return AllRecords(excludeDeleted); }

std::vector<Guid> AddressesDatabase::GetAddressesByName(const std::string& name, bool excludeDeleted) {
    return EntriesByName(name, excludeDeleted);
}

std::vector<Guid> AddressesDatabase::GetAddressGroupsByName(const std::string& name, bool excludeDeleted) {
    return GroupsByNameOnEveryConnection(name, excludeDeleted);
}

std::vector<Guid> AddressesDatabase::GetAddressesByActive(bool active, bool excludeDeleted) {
    return EntriesByActive(active, excludeDeleted);
}

boost::shared_ptr<IAddress> AddressesDatabase::GetDefaultAddress(bool excludeDeleted) {
    const Guid guid = DefaultEntryGuid(excludeDeleted);
    return guid.is_nil() ? boost::shared_ptr<IAddress>() : GetAddress(guid);
}

void AddressesDatabase::Subscribe(IEvents<IAddress>* events) { SubscribeMembers(events); }

void AddressesDatabase::Subscribe(IEvents<IEntryRecord>* events) {
    SubscribeRecords(events);
}

void AddressesDatabase::Subscribe(IEvents<IGroup>* events) { SubscribeGroups(events); }

void AddressesDatabase::Unsubscribe(IEvents<IAddress>* events) {
    UnsubscribeMembers(events);
}

void AddressesDatabase::Unsubscribe(IEvents<IEntryRecord>* events) {
    UnsubscribeRecords(events);
}

void AddressesDatabase::Unsubscribe(IEvents<IGroup>* events) { UnsubscribeGroups(events); }

}  // namespace vlt::dao
