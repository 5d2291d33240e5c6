#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/bank_card_group_impl.h"
#include "dao/bank_card_impl.h"
#include "dao/bank_card_record_impl.h"
#include "dao/database.h"
#include "dao/guid.h"
#include "dao/ibank_cards_database.h"
#include "dao/journal.h"
#include "dao/notification_center.h"
#include "dao/record_family_database.h"
#include "dao/vault_schema.h"

namespace vlt::dao {

// The bank-card family as RecordFamilyDatabase reads it.
struct BankCardFamily {
    using Entry = BankCardImpl;
    using Record = BankCardRecordImpl;
    using Group = BankCardGroupImpl;
    static constexpr std::size_t kEntryList = NotificationCenter::kBankCards;
    static constexpr std::size_t kRecordList = NotificationCenter::kBankCardRecords;
    static constexpr std::size_t kGroupList = NotificationCenter::kBankCardGroups;
    // c402a4ad-26dd-4e92-872b-643e822cc508
    static const Guid& RootGroup() { return RootBankCardGroupGuid(); }
};

// The bank cards database of one data-access object (see RecordFamilyDatabase for the
// group cascade). Made with make_shared; every entry it returns keeps its own references to
// the connections, its list and the journal, and stays usable after the database is gone.
class BankCardsDatabase final : public RecordFamilyDatabase<IBankCardsDatabase, BankCardFamily> {
public:
    BankCardsDatabase(ConnectionList connections, boost::shared_ptr<NotificationCenter> center,
                      boost::shared_ptr<Journal> journal);

    boost::shared_ptr<IBankCard> GetBankCard(const Guid& guid) override;
    boost::shared_ptr<IEntryRecord> GetBankCardRecord(const Guid& guid) override;
    boost::shared_ptr<IGroup> GetGroup(const Guid& guid) override;
    boost::shared_ptr<IGroup> GetRootGroup() override;
    boost::shared_ptr<IBankCard> AddBankCard(const std::string& name, const Guid& parentGroup,
                                             const Guid& guid) override;
    boost::shared_ptr<IGroup> AddGroup(const Guid& parentGroup, const std::string& name, const Guid& guid) override;
    boost::shared_ptr<IEntryRecord> AddBankCardRecord(const std::string& type, const std::string& value,
                                                      const Guid& owner, const Guid& guid) override;
    std::vector<Guid> GetAllBankCards(bool skipDeleted) override;
    std::vector<Guid> GetAllGroups(bool skipDeleted) override;
    std::vector<Guid> GetAllBankCardRecords(bool skipDeleted) override;
    std::vector<Guid> FindBankCardsByName(const std::string& name, bool skipDeleted) override;
    std::vector<Guid> FindGroupsByName(const std::string& name, bool skipDeleted) override;
    std::vector<Guid> FindBankCardsByActive(bool active, bool skipDeleted) override;
    boost::shared_ptr<IBankCard> GetDefaultBankCard(bool skipDeleted) override;
    void SubscribeBankCardEvents(IEvents<IBankCard>* events) override;
    void SubscribeBankCardRecordEvents(IEvents<IEntryRecord>* events) override;
    void SubscribeGroupEvents(IEvents<IGroup>* events) override;
    void UnsubscribeBankCardEvents(IEvents<IBankCard>* events) override;
    void UnsubscribeBankCardRecordEvents(IEvents<IEntryRecord>* events) override;
    void UnsubscribeGroupEvents(IEvents<IGroup>* events) override;
};

}  // namespace vlt::dao
