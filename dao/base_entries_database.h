#pragma once

#include <cstddef>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/database.h"
#include "dao/guid.h"
#include "dao/journal.h"
#include "dao/notification_center.h"

namespace vlt::dao {

// The common part of every record database of a data-access object (accounts, bookmarks,
// identities, secure memos, addresses, bank cards): what the data-access object hands it.
// It implements none of the operations of the database interface I.
//
// - The connection list: element 0 is the data-access object's own connection (the working
//   connection, where entries write), then the connections of the data-access objects it
//   lies over, nearest first. Only weak references: once the data-access object is gone,
//   every operation fails with "Access violation".
// - The notification center of the data-access object: the subscriber lists that the
//   database's entries post on and that its clients subscribe to.
// - The journal of the data-access object: empty for the one over the vault file.
//
// A kind database derives from BaseEntriesDatabase<IKindDatabase>; the in-memory copy of the
// vault reads the three members through the public accessors. Its GUID listings run over
// GetConnections() and GetJournal() with dao/guid_listings.h.
template <typename I>
class BaseEntriesDatabase : public I {
public:
    const ConnectionList& GetConnections() const { return m_connections; }
    const boost::shared_ptr<NotificationCenter>& GetNotificationCenter() const { return m_center; }
    const boost::shared_ptr<Journal>& GetJournal() const { return m_journal; }

protected:
    BaseEntriesDatabase(ConnectionList connections, boost::shared_ptr<NotificationCenter> center,
                        boost::shared_ptr<Journal> journal)
        : m_connections(std::move(connections)), m_center(std::move(center)), m_journal(std::move(journal)) {}
    ~BaseEntriesDatabase() = default;

    BaseEntriesDatabase(const BaseEntriesDatabase&) = delete;
    BaseEntriesDatabase& operator=(const BaseEntriesDatabase&) = delete;

    // The center's list N (NotificationCenter::ListIndex).
    template <std::size_t N>
    const boost::shared_ptr<NotificationCenter::ListType<N>>& List() const {
        return m_center->template List<N>();
    }

    // The address of the working connection, the source that the entries of this database
    // post their changes with, and so the source of the database's own immediate
    // subscriptions. The connection is locked only to read it: std::out_of_range for an
    // empty list, DaoAccessViolationException when the connection is gone.
    EventSource WorkingConnectionSource() const {
        const boost::shared_ptr<Database> working = Database::LockConnection(m_connections);
        return static_cast<const Database*>(working.get());
    }

    // A stored entry by GUID: a fresh Entry made with the connection list, its kind's list
    // and the journal, loaded over the connection list (copied into the working connection
    // when it is found only on a lower one); empty when no connection holds it.
    template <typename Entry, typename List>
    boost::shared_ptr<Entry> LoadEntry(const boost::shared_ptr<List>& list, const Guid& guid) const {
        const boost::shared_ptr<Entry> entry = boost::make_shared<Entry>(m_connections, list, m_journal);
        if (!entry->Load(guid)) return boost::shared_ptr<Entry>();
        return entry;
    }

private:
    ConnectionList m_connections;
    boost::shared_ptr<NotificationCenter> m_center;
    boost::shared_ptr<Journal> m_journal;
};

}  // namespace vlt::dao
