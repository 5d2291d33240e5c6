#include "dao/bank_cards_database.h"

#include <utility>

namespace vlt::dao {

BankCardsDatabase::BankCardsDatabase(ConnectionList connections, boost::shared_ptr<NotificationCenter> center,
                                     boost::shared_ptr<Journal> journal)
    : RecordFamilyDatabase(std::move(connections), std::move(center), std::move(journal)) {}

boost::shared_ptr<IBankCard> BankCardsDatabase::GetBankCard(const Guid& guid) { return LoadMember(guid); }

boost::shared_ptr<IEntryRecord> BankCardsDatabase::GetBankCardRecord(const Guid& guid) { return LoadRecord(guid); }

boost::shared_ptr<IGroup> BankCardsDatabase::GetGroup(const Guid& guid) { return LoadGroup(guid); }

boost::shared_ptr<IGroup> BankCardsDatabase::GetRootGroup() { return GetGroup(BankCardFamily::RootGroup()); }

boost::shared_ptr<IBankCard> BankCardsDatabase::AddBankCard(const std::string& name, const Guid& parentGroup,
                                                            const Guid& guid) {
    return CreateMember(name, parentGroup, guid);
}

boost::shared_ptr<IGroup> BankCardsDatabase::AddGroup(const Guid& parentGroup, const std::string& name,
                                                      const Guid& guid) {
    return CreateGroup(parentGroup, name, guid);
}

boost::shared_ptr<IEntryRecord> BankCardsDatabase::AddBankCardRecord(const std::string& type, const std::string& value,
                                                                     const Guid& owner, const Guid& guid) {
    return CreateRecord(type, value, owner, guid);
}

std::vector<Guid> BankCardsDatabase::GetAllBankCards(bool skipDeleted) { return AllMembers(skipDeleted); }

std::vector<Guid> BankCardsDatabase::GetAllGroups(bool skipDeleted) { return GroupsOnEveryConnection(skipDeleted); }

std::vector<Guid> BankCardsDatabase::GetAllBankCardRecords(bool skipDeleted) { return AllRecords(skipDeleted); }

std::vector<Guid> BankCardsDatabase::FindBankCardsByName(const std::string& name, bool skipDeleted) {
    return EntriesByName(name, skipDeleted);
}

std::vector<Guid> BankCardsDatabase::FindGroupsByName(const std::string& name, bool skipDeleted) {
    return GroupsByNameOnEveryConnection(name, skipDeleted);
}

std::vector<Guid> BankCardsDatabase::FindBankCardsByActive(bool active, bool skipDeleted) {
    return EntriesByActive(active, skipDeleted);
}

boost::shared_ptr<IBankCard> BankCardsDatabase::GetDefaultBankCard(bool skipDeleted) {
    const Guid guid = DefaultEntryGuid(skipDeleted);
    return guid.is_nil() ? boost::shared_ptr<IBankCard>() : GetBankCard(guid);
}

void BankCardsDatabase::SubscribeBankCardEvents(IEvents<IBankCard>* events) {
    SubscribeMembers(events);
}

void BankCardsDatabase::SubscribeBankCardRecordEvents(IEvents<IEntryRecord>* events) {
    SubscribeRecords(events);
}

void BankCardsDatabase::SubscribeGroupEvents(IEvents<IGroup>* events) {
    SubscribeGroups(events);
}

void BankCardsDatabase::UnsubscribeBankCardEvents(IEvents<IBankCard>* events) {
    UnsubscribeMembers(events);
}

void BankCardsDatabase::UnsubscribeBankCardRecordEvents(IEvents<IEntryRecord>* events) {
    UnsubscribeRecords(events);
}

void BankCardsDatabase::UnsubscribeGroupEvents(IEvents<IGroup>* events) {
    UnsubscribeGroups(events);
}

}  // namespace vlt::dao
