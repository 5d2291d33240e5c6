#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/collectors.h"
#include "dao/column_text.h"
#include "dao/conditions.h"
#include "dao/connection_sweep.h"
#include "dao/database.h"
#include "dao/entry_key_values.h"
#include "dao/guid.h"
#include "dao/idatabase_entry.h"
#include "dao/journal.h"
#include "dao/schema_rows.h"
#include "dao/sql_builders.h"
#include "dao/subscription.h"
#include "dao/table_query.h"

namespace vlt::dao {

// The stored-entry base of every record kind of the vault. An entry mirrors its row of the
// common table "entries" and its kind's row (Row, a record of dao/schema_rows.h whose first
// member is guid); its key/value pairs live in "entry_keyvalues" and are never cached.
//
// I is the kind's interface (derived from IDatabaseEntry, maybe with further facets such as
// IGroupableEntry or ICryptoEntry). A kind class derives from EntryImpl<I, Row>, implements
// I's own operations and may override the four row hooks; it is made only with
// boost::make_shared, so that events can hand out a shared pointer to it:
//
//   class SecureMemoImpl : public EntryImpl<ISecureMemo, secure_memos::SecureMemo> { ... };
//   auto memo = boost::make_shared<SecureMemoImpl>(connections, center->SecureMemos(), journal);
//   memo->SetName(name);  // kind setters stamp
//   memo->Create(guid);   // or: if (!memo->Load(guid)) memo.reset();
//
// The connection list's first element is the working connection: Create, Flush, Delete and
// SetKeyValue write there, and it is the source of every event. Reads (Load, key/value
// reads) walk the list in order. The removals of key/value pairs (RemoveKeyValue, Delete)
// reach every connection of an entry without a journal; an entry with a journal (one of a
// working copy) removes them from the working connection only and records the removal in
// the journal, so that a working copy that is dropped leaves the pairs behind it untouched:
// its key/value reads pass over the recorded pairs of the later connections, and CopyTo
// removes them from the working copy's creator.
// Operations that need the working connection fail with std::out_of_range on an empty list;
// a connection that is gone fails with DaoAccessViolationException "Access violation".
// Statement failures (SQLite3Exception, DaoExclusiveLockException) propagate; nothing is
// rolled back here, atomicity is the caller's transaction.
//
// The statements on the entry's own rows select by guid and entry_table, the key of
// "entries" (and of the pairs with their key), so that two entries of different kinds that
// carry the same GUID never read, overwrite or delete each other's rows.
//
// An entry has no lock of its own: whoever holds it serialises its use.
template <typename I, typename Row>
class EntryImpl : public I, public boost::enable_shared_from_this<EntryImpl<I, Row>> {
public:
    using Interface = I;
    using KindRow = Row;
    using Subscription = EntrySubscription<I>;

    // An empty entry: every text empty and every number 0 but entry_table, the table of
    // Row (std::logic_error "Table not defined" when Row names none). Writes nothing.
    // subscription is the kind's list of the notification center; journal may be null.
    EntryImpl(const ConnectionList& connections, boost::shared_ptr<Subscription> subscription,
              boost::shared_ptr<Journal> journal)
        : m_connections(connections), m_subscription(std::move(subscription)), m_journal(std::move(journal)) {
        m_entryRow.entry_table = dao_details::GetTableName<Row>();
    }

    // An entry holding copies of another entry's rows (flags included) under new bindings;
    // the in-memory copy of the vault makes its records so and then calls Create (Flush when
    // Create fails with code 19).
    EntryImpl(const entries::Entry& entryRow, const Row& row, const ConnectionList& connections,
              boost::shared_ptr<Subscription> subscription, boost::shared_ptr<Journal> journal)
        : m_entryRow(entryRow),
          m_row(row),
          m_connections(connections),
          m_subscription(std::move(subscription)),
          m_journal(std::move(journal)) {}

    EntryImpl(const EntryImpl&) = delete;
    EntryImpl& operator=(const EntryImpl&) = delete;
    ~EntryImpl() override = default;

    // ---- IKeyValueStorage ----

    bool HasKeyValue(const std::string& key) const override {
        entries::EntryKeyValue pair;
        return FindKeyValue(key, pair);
    }

    std::string GetKeyValue(const std::string& key, const std::string& defaultValue) const override {
        entries::EntryKeyValue pair;
        return FindKeyValue(key, pair) ? pair.value : defaultValue;
    }

    // Every pair of every connection, connection after connection; a key held by two
    // connections comes twice, unless the journal records it as removed.
    std::vector<std::pair<std::string, std::string>> GetKeyValues() const override {
        std::vector<std::pair<std::string, std::string>> result;
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            const boost::shared_ptr<Database> connection = Database::LockConnection(m_connections[i]);
            ObjectCollector<entries::EntryKeyValue> pairs(false);
            dao_details::TableQuery(dao_details::RowBinding(*connection, pairs.row), PairsCondition(pairs.row))
                .Select(pairs);
            for (const entries::EntryKeyValue& pair : pairs.keys) {
                if (!RemovedBefore(pair, i)) result.emplace_back(pair.key, pair.value);
            }
        }
        return result;
    }

    void SetKeyValue(const std::string& key, const std::string& value) override {
        entries::EntryKeyValue pair{m_entryRow.guid, m_entryRow.entry_table, key, value};
        const boost::shared_ptr<Database> working = LockWorkingConnection();
        dao_details::RowBinding(*working, pair).InsertOrReplace();
        Stamp();
    }

    void RemoveKeyValue(const std::string& key) override {
        RemovePairs(KeyValueRemoval{m_entryRow.guid, m_entryRow.entry_table, key});
        Stamp();
    }

    // ---- IDatabaseEntry ----

    Guid GetGuid() const override { return StringToGuid(m_entryRow.guid); }

    void SetDeleted(bool deleted) override {
        m_entryRow.is_deleted = deleted ? 1 : 0;
        m_entryRow.date_deleted = deleted ? DateTimeToString(Now()) : std::string();
        Stamp();
    }

    bool IsDeleted() const override { return m_entryRow.is_deleted != 0; }

    void SetSynchronized(bool synchronized) override { m_entryRow.is_synchronized = synchronized ? 1 : 0; }

    bool IsSynchronized() const override { return m_entryRow.is_synchronized != 0; }

    PosixTime GetModifiedTime() const override { return StringToDateTime(m_entryRow.date_modified); }

    void SetModifiedTime(const PosixTime& time) override { m_entryRow.date_modified = DateTimeToString(time); }

    PosixTime GetDeletedTime() const override { return StringToDateTime(m_entryRow.date_deleted); }

    // UPDATE entries SET <six columns> WHERE ((entries.guid=='g')AND(entries.entry_table=='t')),
    // then UpdateRow, then OnChanged. A row that is gone is no error: nothing changes and the
    // event is still posted.
    void Flush() override {
        const boost::shared_ptr<Database> working = LockWorkingConnection();
        dao_details::TableQuery(dao_details::RowBinding(*working, m_entryRow), EntryRowCondition()).Update();
        UpdateRow(working);
        Post(EventKind::Changed);
    }

    // Deletes the entries row (journalled as "entries"), DeleteRow (the kind journals its
    // own tables), the entry's pairs (as RemoveKeyValue does, for every key), then OnDeleted.
    void Delete() override {
        const boost::shared_ptr<Database> working = LockWorkingConnection();
        dao_details::TableQuery(dao_details::RowBinding(*working, m_entryRow), EntryRowCondition()).Delete();
        if (m_journal) m_journal->AddRecord(Journal::kRemoval, StringToGuid(m_entryRow.guid), entries::Entry::kTable);
        DeleteRow(working);
        RemovePairs(KeyValueRemoval{m_entryRow.guid, m_entryRow.entry_table, std::nullopt});
        Post(EventKind::Deleted);
    }

    // ---- persistence by GUID ----

    // Makes the entry persistent under guid: the entries row as the setters left it (no
    // stamp), then InsertRow, on the working connection; then OnAdded. An entries row of
    // this kind with that GUID already there: SQLite3Exception code 19, nothing written.
    void Create(const Guid& guid) {
        const boost::shared_ptr<Database> working = LockWorkingConnection();
        m_entryRow.guid = GuidToString(guid);
        dao_details::RowBinding(*working, m_entryRow).Insert();
        InsertRow(working);
        Post(EventKind::Added);
    }

    // Fills a freshly made entry with the rows of guid. The first connection of the list
    // that holds the entries row of guid and this kind decides: LoadRow reads the kind's
    // rows there (false: the result is false, later connections are not tried). Rows found
    // on a later connection are copied into the working connection (entries row, then
    // InsertRow) and the guid text joins the journal's copied GUIDs. False when no
    // connection holds the entries row, or the list is empty. An entry that the journal
    // records as removed from the working connection is not brought back from a later
    // connection (false), so a working copy does not resurrect what it deleted. Posts
    // nothing.
    bool Load(const Guid& guid) {
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            if (i > 0 && RemovedFromWorkingConnection(guid)) return false;
            const boost::shared_ptr<Database> connection = Database::LockConnection(m_connections[i]);
            bool found = false;
            dao_details::TableQuery(dao_details::RowBinding(*connection, m_entryRow),
                                    dao_details::Comparison<Guid>(m_entryRow.guid, kEqual, guid) &&
                                        dao_details::Comparison<std::string>(m_entryRow.entry_table, kEqual,
                                                                             m_entryRow.entry_table))
                .Load(found);
            if (!found) continue;
            if (!LoadRow(connection, guid)) return false;
            const boost::shared_ptr<Database> working = LockWorkingConnection();
            if (working != connection) {
                dao_details::RowBinding(*working, m_entryRow).Insert();
                InsertRow(working);
                if (m_journal) m_journal->AddCopiedGuid(m_entryRow.guid);
            }
            return true;
        }
        return false;
    }

    // The load over the connection list under the name the data-access object's callers use.
    static bool LoadFromConnections(EntryImpl& entry, const Guid& guid) { return entry.Load(guid); }

    // The rows as they stand in memory (for copying the entry into another data-access
    // object).
    const entries::Entry& GetEntryRow() const { return m_entryRow; }
    const Row& GetRow() const { return m_row; }

protected:
    static constexpr dao_details::ConditionOperator kEqual = dao_details::ConditionOperator::kEqual;

    // The current UTC time at one-second resolution: the "now" of every stamp.
    static PosixTime Now() { return boost::posix_time::second_clock::universal_time(); }

    // SetModifiedTime with now, then SetSynchronized with false, through the virtual
    // operations. Every setter of a kind ends with it.
    void Stamp() {
        this->SetModifiedTime(Now());
        this->SetSynchronized(false);
    }

    boost::shared_ptr<Database> LockWorkingConnection() const { return Database::LockConnection(m_connections); }

    // ---- row hooks: the kind's own rows ----
    // Called by Create, Flush, Delete and Load with a locked connection. The versions here
    // handle Row alone; a kind with further rows overrides them and calls these first.

    // Reads Row whose guid is guid on connection (the last of several rows stays); whether
    // a row came.
    virtual bool LoadRow(const boost::shared_ptr<Database>& connection, const Guid& guid) {
        return LoadRowOf(*connection, m_row, guid);
    }
    // Row's guid := the entries row's guid, then INSERT of Row.
    virtual void InsertRow(const boost::shared_ptr<Database>& connection) { InsertRowOf(*connection, m_row); }
    // UPDATE of every column of Row WHERE its guid is Row's guid text.
    virtual void UpdateRow(const boost::shared_ptr<Database>& connection) { UpdateRowOf(*connection, m_row); }
    // DELETE of Row by its guid text, then the journal's removal record of Row's table.
    virtual void DeleteRow(const boost::shared_ptr<Database>& connection) { DeleteRowOf(*connection, m_row); }

    // The same four steps for any row of the kind that is keyed by guid (a family's group
    // row, a web account's site rows).
    template <typename R>
    static bool LoadRowOf(Database& connection, R& row, const Guid& guid) {
        bool found = false;
        dao_details::TableQuery(dao_details::RowBinding(connection, row),
                                dao_details::Comparison<Guid>(row.guid, kEqual, guid))
            .Load(found);
        return found;
    }
    template <typename R>
    void InsertRowOf(Database& connection, R& row) {
        row.guid = m_entryRow.guid;
        dao_details::RowBinding(connection, row).Insert();
    }
    template <typename R>
    static void UpdateRowOf(Database& connection, R& row) {
        dao_details::TableQuery(dao_details::RowBinding(connection, row),
                                dao_details::Comparison<std::string>(row.guid, kEqual, row.guid))
            .Update();
    }
    template <typename R>
    void DeleteRowOf(Database& connection, R& row) {
        dao_details::TableQuery(dao_details::RowBinding(connection, row),
                                dao_details::Comparison<std::string>(row.guid, kEqual, row.guid))
            .Delete();
        if (m_journal) m_journal->AddRecord(Journal::kRemoval, StringToGuid(row.guid), dao_details::GetTableName<R>());
    }

    // The entries row; entry_table never changes after construction.
    entries::Entry m_entryRow;
    // The kind's row; after Create or Load its guid equals the entries row's.
    Row m_row{};
    // Weak references: an entry never keeps a connection open.
    ConnectionList m_connections;
    boost::shared_ptr<Subscription> m_subscription;
    // Null for the data-access object over the vault file; then nothing is journalled.
    boost::shared_ptr<Journal> m_journal;

private:
    // Posts one change of this entry on the kind's list, with the working connection as the
    // source and the entry as the entity: immediate subscribers at once, the others at once
    // or when the open transaction commits. boost::bad_weak_ptr when no shared pointer owns
    // the entry (the statements have run by then).
    void Post(EventKind kind) {
        const boost::shared_ptr<Database> working = LockWorkingConnection();
        const boost::shared_ptr<I> self = this->shared_from_this();
        const EventSource source = working.get();
        if (kind == EventKind::Added) {
            m_subscription->NotifyAdded(source, self);
        } else if (kind == EventKind::Changed) {
            m_subscription->NotifyChanged(source, self);
        } else {
            m_subscription->NotifyDeleted(source, self);
        }
    }

    // The entries row of this entry: ((entries.guid=='g')AND(entries.entry_table=='t')).
    auto EntryRowCondition() {
        return dao_details::Comparison<std::string>(m_entryRow.guid, kEqual, m_entryRow.guid) &&
               dao_details::Comparison<std::string>(m_entryRow.entry_table, kEqual, m_entryRow.entry_table);
    }

    // Every pair of this entry, over the members of pair.
    auto PairsCondition(const entries::EntryKeyValue& pair) const {
        return KeyValuesCondition(pair, m_entryRow.guid, m_entryRow.entry_table);
    }

    // The pair of this entry with key, over the members of pair.
    auto PairCondition(const entries::EntryKeyValue& pair, const std::string& key) const {
        return KeyValueCondition(pair, m_entryRow.guid, m_entryRow.entry_table, key);
    }

    // Without a journal the pairs go on every connection, in list order (an empty list
    // removes nothing); with one, on the working connection only, and the journal records
    // the removal.
    void RemovePairs(const KeyValueRemoval& removal) {
        if (m_journal) {
            if (!m_connections.empty()) RemoveKeyValues(*LockWorkingConnection(), m_journal.get(), removal);
            return;
        }
        for (const boost::weak_ptr<Database>& element : m_connections) {
            DeleteKeyValues(*Database::LockConnection(element), removal);
        }
    }

    // Whether pair, read on the connection at index connection of the list, was removed by
    // the working copy or a working copy behind it that stands before that connection.
    bool RemovedBefore(const entries::EntryKeyValue& pair, std::size_t connection) const {
        return m_journal && m_journal->HidesKeyValue(pair.guid, pair.entry_table, pair.key, connection);
    }

    // Whether the journal records the removal of the entries row of guid.
    bool RemovedFromWorkingConnection(const Guid& guid) const {
        if (!m_journal) return false;
        const std::vector<Guid> removed = m_journal->GetRecords(Journal::kRemoval, entries::Entry::kTable);
        return std::binary_search(removed.begin(), removed.end(), guid);
    }

    // Looks for the pair with key connection by connection; the first connection that has
    // it, and whose pair the journal does not record as removed, answers (the last of its
    // rows stays in pair).
    bool FindKeyValue(const std::string& key, entries::EntryKeyValue& pair) const {
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            const boost::shared_ptr<Database> connection = Database::LockConnection(m_connections[i]);
            bool found = false;
            dao_details::TableQuery(dao_details::RowBinding(*connection, pair), PairCondition(pair, key)).Load(found);
            if (found && !RemovedBefore(pair, i)) return true;
        }
        return false;
    }
};

}  // namespace vlt::dao
