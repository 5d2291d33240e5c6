#include "dao/in_memory_database_impl.h"

#include <utility>

#include <boost/make_shared.hpp>

#include "dao/notification_center.h"

namespace vlt::dao {

InMemoryDatabaseImpl::InMemoryDatabaseImpl(const sqlite3_wrapper::SQLCrypto& connection,
                                           const ConnectionList& parents, bool createSchema)
    : BaseDatabaseImpl<IInMemoryDao>(connection, parents, boost::make_shared<NotificationCenter>(),
                                     boost::make_shared<Journal>(), createSchema) {}

boost::shared_ptr<IInMemoryDao> InMemoryDatabaseImpl::MakeWorkingCopy(const sqlite3_wrapper::SQLCrypto& creator,
                                                                      const ConnectionList& connections,
                                                                      boost::shared_ptr<const Journal> creatorJournal) {
    // The derived connection only lends its handle: the working copy keeps a copy of it,
    // and this one leaves the shared context when the function returns.
    const sqlite3_wrapper::SQLCrypto memory(creator, sqlite3_wrapper::SQLCrypto::kInMemory);
    const boost::shared_ptr<InMemoryDatabaseImpl> copy =
        boost::make_shared<InMemoryDatabaseImpl>(memory, connections, true);
    copy->GetJournal()->SetCreatorJournal(std::move(creatorJournal));
    return copy;
}

boost::shared_ptr<IInMemoryDao> InMemoryDatabaseImpl::CreateInMemoryDatabase() {
    return MakeWorkingCopy(*GetConnection(), GetConnections(), GetJournal());
}

std::vector<entries::EntryKeyValue> InMemoryDatabaseImpl::GetAllKeyValues(Database& connection) {
    ObjectCollector<entries::EntryKeyValue> collector(false);
    dao_details::TableQuery(dao_details::RowBinding(connection, collector.row), dao_details::AllRows{})
        .Select(collector);
    return collector.GetKeys();
}

}  // namespace vlt::dao
