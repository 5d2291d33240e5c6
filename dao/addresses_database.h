#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/address_group_impl.h"
#include "dao/address_impl.h"
#include "dao/address_record_impl.h"
#include "dao/database.h"
#include "dao/guid.h"
#include "dao/iaddresses_database.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "dao/record_family_database.h"
#include "dao/vault_schema.h"

namespace vlt::dao {

// The address family as RecordFamilyDatabase reads it.
struct AddressFamily {
    using Entry = AddressImpl;
    using Record = AddressRecordImpl;
    using Group = AddressGroupImpl;
    static constexpr std::size_t kEntryList = NotificationCenter::kAddresses;
    static constexpr std::size_t kRecordList = NotificationCenter::kAddressRecords;
    static constexpr std::size_t kGroupList = NotificationCenter::kAddressGroups;
    // f7e74635-0854-44f2-a430-6aff1a469de6
    static const Guid& RootGroup() { return RootAddressGroupGuid(); }
};

// The addresses database of one data-access object (see RecordFamilyDatabase for the group
// cascade). Made with make_shared; every entry it returns keeps its own references to the
// connections, its list and the journal, and stays usable after the database is gone.
class AddressesDatabase final : public RecordFamilyDatabase<IAddressesDatabase, AddressFamily> {
public:
    AddressesDatabase(ConnectionList connections, boost::shared_ptr<NotificationCenter> center,
                      boost::shared_ptr<Journal> journal);

    boost::shared_ptr<IAddress> GetAddress(const Guid& guid) override;
    boost::shared_ptr<IEntryRecord> GetAddressRecord(const Guid& guid) override;
    boost::shared_ptr<IGroup> GetAddressGroup(const Guid& guid) override;
    boost::shared_ptr<IGroup> GetRootGroup() override;
    boost::shared_ptr<IAddress> CreateAddress(const std::string& name, const Guid& parentGroup,
                                              const Guid& guid) override;
    boost::shared_ptr<IGroup> CreateAddressGroup(const Guid& parentGroup, const std::string& name,
                                                 const Guid& guid) override;
    boost::shared_ptr<IEntryRecord> CreateAddressRecord(const std::string& type, const std::string& value,
                                                        const Guid& owner, const Guid& guid) override;
    std::vector<Guid> GetAllAddresses(bool excludeDeleted) override;
    std::vector<Guid> GetAllAddressGroups(bool excludeDeleted) override;
    std::vector<Guid> GetAllAddressRecords(bool excludeDeleted) override;
    std::vector<Guid> GetAddressesByName(const std::string& name, bool excludeDeleted) override;
    std::vector<Guid> GetAddressGroupsByName(const std::string& name, bool excludeDeleted) override;
    std::vector<Guid> GetAddressesByActive(bool active, bool excludeDeleted) override;
    boost::shared_ptr<IAddress> GetDefaultAddress(bool excludeDeleted) override;
    void Subscribe(IEvents<IAddress>* events) override;
    void Subscribe(IEvents<IEntryRecord>* events) override;
    void Subscribe(IEvents<IGroup>* events) override;
    void Unsubscribe(IEvents<IAddress>* events) override;
    void Unsubscribe(IEvents<IEntryRecord>* events) override;
    void Unsubscribe(IEvents<IGroup>* events) override;
};

}  // namespace vlt::dao
