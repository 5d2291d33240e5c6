#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dao/base_database_impl.h"
#include "dao/collectors.h"
#include "dao/conditions.h"
#include "dao/database.h"
#include "dao/entity_cloning.h"
#include "dao/guid.h"
#include "dao/idao.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/sqlcrypto.h"
#include "dao/table_query.h"

namespace vlt::dao {

// The working copy of the vault: a data-access object over an in-memory database with the
// vault's schema that stands in front of another data-access object (the file's, or another
// working copy) while a context transaction is open.
//
// Its connection list is its own in-memory connection, then the creator's list, so the
// record databases read through to the file: a record fetched by GUID from a deeper
// connection is copied into the working copy at that moment, and listings show every
// record once with the working copy's additions, changes and removals. Changes stay in
// memory until CopyTo writes them into the creator in one transaction; dropping the working
// copy drops them. It has a notification center of its own (nothing subscribed to the file
// hears its changes) and a journal of its own (removed rows, rows brought in).
//
// CreateConnection, ChangePassword and GetAccessToken throw std::logic_error "Not
// supported". Made only by MakeWorkingCopy (CreateInMemoryDatabase of the file's
// data-access object and of a working copy).
class InMemoryDatabaseImpl final : public BaseDatabaseImpl<IInMemoryDao> {
public:
    // Over connection (an in-memory connection derived from the creator's), in front of
    // parents, with a new notification center and a new journal; createSchema as for the
    // template (tables and root groups created when missing).
    InMemoryDatabaseImpl(const sqlite3_wrapper::SQLCrypto& connection, const ConnectionList& parents,
                         bool createSchema);

    // A new working copy in front of the data-access object whose own connection is
    // creator and whose connection list is connections: an in-memory database with the
    // creator's key, registered in the creator's shared context (a change of password
    // reaches it), holding the schema and the root groups. creatorJournal is the creator's
    // journal when the creator is a working copy (its key/value removals then stay hidden
    // from the reads through the new one), null for the vault file. SQLite3Exception when
    // the in-memory database cannot be opened; the failures of the schema creation
    // propagate.
    static boost::shared_ptr<IInMemoryDao> MakeWorkingCopy(const sqlite3_wrapper::SQLCrypto& creator,
                                                           const ConnectionList& connections,
                                                           boost::shared_ptr<const Journal> creatorJournal = nullptr);

    // A further working copy in front of this one.
    boost::shared_ptr<IInMemoryDao> CreateInMemoryDatabase() override;

    // Writes this working copy into target, a file data-access object or another working
    // copy, in one transaction of the target: every record that the in-memory database
    // holds (created, or flushed over the target's rows when the target holds the GUID; the
    // six root groups left out), the removal of the key/value pairs that the journal
    // records as removed (recorded in turn in the journal of a target working copy), its
    // key/value rows but those whose key begins with "Ignoreable#", then the removal of
    // every record that the journal records as removed.
    // The target's entity events are held and delivered at its commit. Nothing in this
    // working copy changes.
    //
    // std::logic_error "Unsupported database implementation" for any other target (an empty
    // pointer too) before anything is done. Any failure on the way (std::bad_cast for a
    // listed row that does not load as its kind, the statements' SQLite3Exception,
    // DaoExclusiveLockException, DaoAccessViolationException, DaoZombieObjectException)
    // rolls the target's transaction back, drops the held events and propagates: the target
    // is as before, its journal (of a target working copy) included.
    void CopyTo(const boost::shared_ptr<IDao>& target) override;

    // ---- the building blocks of the copy ----

    // The GUIDs of all rows of Row's table on connection, in the order of the result:
    // SELECT <table>.guid FROM <table>. Only the kind table is read, so rows whose entries
    // row is marked deleted are listed too. boost::bad_lexical_cast for a guid text that is
    // no GUID; the failures of the statement propagate.
    template <typename Row>
    static std::vector<Guid> GetAllGuids(Database& connection) {
        GuidCollector<Row> collector(false);
        dao_details::SelectedFields(
            dao_details::TableQuery(dao_details::RowBinding(connection, collector.row), dao_details::AllRows{}),
            {&collector.row.guid})
            .Select(collector);
        return collector.GetKeys();
    }

    // The same for the accounts or the account groups of one account type (1 web, 0
    // application; any other value is compared as given):
    // SELECT accounts.guid FROM accounts WHERE (accounts.account_type=='1').
    template <typename Row>
        requires requires(Row row) { row.account_type; }
    static std::vector<Guid> GetAllGuids(Database& connection, std::int32_t accountType) {
        GuidCollector<Row> collector(false);
        dao_details::SelectedFields(
            dao_details::TableQuery(dao_details::RowBinding(connection, collector.row),
                                    dao_details::Comparison<std::int32_t>(collector.row.account_type,
                                                                          dao_details::ConditionOperator::kEqual,
                                                                          accountType)),
            {&collector.row.guid})
            .Select(collector);
        return collector.GetKeys();
    }

    // Every row of entry_keyvalues on connection, whole, in the order of the result.
    static std::vector<entries::EntryKeyValue> GetAllKeyValues(Database& connection);

    // The GUIDs that journal records as removed (code 0) from Row's table, each once,
    // ascending; empty when none is recorded.
    template <typename Row>
    static std::vector<Guid> GetRemovedGuids(const Journal& journal) {
        return journal.GetRecords(Journal::kRemoval, Row::kTable);
    }

    // Makes in the data-access object of target (a kind database) an entry of class Impl
    // with source's rows (MakeEntry over target's connection list and journal and the given
    // subscriber list of target's center) and stores it under source's GUID
    // (CreateOrUpdate). The new entry is returned; when storing fails it is released and
    // the failure propagates.
    template <typename Impl, typename KindDatabase>
    static boost::shared_ptr<typename Impl::Interface> CloneEntry(
        const KindDatabase& target, const Impl& source, boost::shared_ptr<typename Impl::Subscription> subscription) {
        const boost::shared_ptr<Impl> clone =
            MakeEntry(source, target.GetConnections(), std::move(subscription), target.GetJournal());
        CreateOrUpdate(*clone, source.GetGuid());
        return clone;
    }
};

}  // namespace vlt::dao
