#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/guid.h"
#include "dao/ibank_card.h"
#include "dao/ientry_record.h"
#include "dao/ievents.h"
#include "dao/igroup.h"

namespace vlt::dao {

// The bank cards, their records and their groups of one data-access object. Look-ups make a
// fresh entry each call (empty when nothing of that kind has the GUID); a look-up may copy
// an entry found on a lower connection into the working one. Listings read every connection
// and give each GUID once, ascending by its bytes, leaving out the entries marked deleted
// when skipDeleted is set. A nil GUID given to an add stands for a new random one. Failures
// are exceptions. The database is owned through a shared pointer to its concrete class and
// is never deleted through this interface.
class IBankCardsDatabase {
public:
    virtual boost::shared_ptr<IBankCard> GetBankCard(const Guid& guid) = 0;
    virtual boost::shared_ptr<IEntryRecord> GetBankCardRecord(const Guid& guid) = 0;
    virtual boost::shared_ptr<IGroup> GetGroup(const Guid& guid) = 0;
    // The bank-card group with the fixed root GUID; empty when it is not stored.
    virtual boost::shared_ptr<IGroup> GetRootGroup() = 0;
    // A stored card with that name and parent group (not checked), neither default nor
    // active. Mind the argument orders: name first here, parent group first in AddGroup.
    virtual boost::shared_ptr<IBankCard> AddBankCard(const std::string& name, const Guid& parentGroup,
                                                     const Guid& guid) = 0;
    virtual boost::shared_ptr<IGroup> AddGroup(const Guid& parentGroup, const std::string& name, const Guid& guid) = 0;
    // A stored record; value is taken in plain text and stored encrypted.
    virtual boost::shared_ptr<IEntryRecord> AddBankCardRecord(const std::string& type, const std::string& value,
                                                              const Guid& owner, const Guid& guid) = 0;
    virtual std::vector<Guid> GetAllBankCards(bool skipDeleted) = 0;
    // Every bank-card group but the root group.
    virtual std::vector<Guid> GetAllGroups(bool skipDeleted) = 0;
    virtual std::vector<Guid> GetAllBankCardRecords(bool skipDeleted) = 0;
    // The cards whose name is name exactly.
    virtual std::vector<Guid> FindBankCardsByName(const std::string& name, bool skipDeleted) = 0;
    // The bank-card groups whose name is name exactly (the root group included).
    virtual std::vector<Guid> FindGroupsByName(const std::string& name, bool skipDeleted) = 0;
    virtual std::vector<Guid> FindBankCardsByActive(bool active, bool skipDeleted) = 0;
    // A card flagged default: the first connection whose last such row is taken answers;
    // empty when none.
    virtual boost::shared_ptr<IBankCard> GetDefaultBankCard(bool skipDeleted) = 0;
    // Ordinary (deferred) subscriptions of every change of the kind made through the
    // notification center, whatever the connection. The sink is not owned: unsubscribe it
    // before it goes. std::logic_error "Null pointer argument", "Events already subscribed".
    virtual void SubscribeBankCardEvents(IEvents<IBankCard>* events) = 0;
    virtual void SubscribeBankCardRecordEvents(IEvents<IEntryRecord>* events) = 0;
    virtual void SubscribeGroupEvents(IEvents<IGroup>* events) = 0;
    // Removes what the subscription added; nothing when it is not there.
    virtual void UnsubscribeBankCardEvents(IEvents<IBankCard>* events) = 0;
    virtual void UnsubscribeBankCardRecordEvents(IEvents<IEntryRecord>* events) = 0;
    virtual void UnsubscribeGroupEvents(IEvents<IGroup>* events) = 0;

protected:
    ~IBankCardsDatabase() = default;
};

}  // namespace vlt::dao
