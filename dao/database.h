#pragma once

#include <atomic>
#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "dao/create_table_builder.h"
#include "dao/sqlcrypto.h"

namespace dao_details {

// The statement-building layers of a data-access connection, each over the layer beneath
// it. They add no data and no virtual operations.

template <typename Base>
class TransactionQuery : public Base {
public:
    template <typename... Args>
    explicit TransactionQuery(Args&&... args) : Base(std::forward<Args>(args)...) {}

    // The transaction statements. BEGIN IMMEDIATE takes the file's write reservation at
    // once, so a second writer on another connection waits for the busy timeout at its
    // begin instead of failing half-way. Failures propagate (SQLite3Exception).
    void BeginTransaction() { this->Execute("BEGIN IMMEDIATE TRANSACTION"); }
    void CommitTransaction() { this->Execute("COMMIT TRANSACTION"); }
    void RollbackTransaction() { this->Execute("ROLLBACK TRANSACTION"); }
};

template <typename Base>
class CreateQuery : public Base {
public:
    template <typename... Args>
    explicit CreateQuery(Args&&... args) : Base(std::forward<Args>(args)...) {}

    // Creates the table of a row record (mode 1: IF NOT EXISTS). Failures propagate.
    template <typename Row>
    void CreateTable(Row row, int mode) {
        CreateTableBuilder builder(mode);
        row.ForEachField(builder);
        std::ostringstream text;
        builder.WriteTo(text);
        this->Execute(text.str());
    }
};

template <typename Base>
class DropQuery : public Base {
public:
    template <typename... Args>
    explicit DropQuery(Args&&... args) : Base(std::forward<Args>(args)...) {}
};

// Policy of UsingQuery: statements on one table at a time.
struct UsingAPIForOneTable {};

template <typename Base, typename Policy>
class UsingQuery : public Base {
public:
    template <typename... Args>
    explicit UsingQuery(Args&&... args) : Base(std::forward<Args>(args)...) {}
};

template <typename Base>
class UsingQueryForSingleTable : public Base {
public:
    template <typename... Args>
    explicit UsingQueryForSingleTable(Args&&... args) : Base(std::forward<Args>(args)...) {}
};

template <typename Base>
class BasicDatabase : public Base {
public:
    template <typename... Args>
    explicit BasicDatabase(Args&&... args) : Base(std::forward<Args>(args)...) {}
};

}  // namespace dao_details

namespace vlt::dao {

class Database;

// The connections a data-access object's records may be read from: element 0 is its own,
// then its parents', nearest first. Only the data-access object holds its connection
// strongly.
using ConnectionList = std::vector<boost::weak_ptr<Database>>;

// The connection of a data-access object.
class Database
    : public dao_details::BasicDatabase<dao_details::UsingQueryForSingleTable<dao_details::UsingQuery<
          dao_details::DropQuery<dao_details::CreateQuery<dao_details::TransactionQuery<sqlite3_wrapper::SQLCrypto>>>,
          dao_details::UsingAPIForOneTable>>> {
    using Base = dao_details::BasicDatabase<dao_details::UsingQueryForSingleTable<dao_details::UsingQuery<
        dao_details::DropQuery<dao_details::CreateQuery<dao_details::TransactionQuery<sqlite3_wrapper::SQLCrypto>>>,
        dao_details::UsingAPIForOneTable>>>;

public:
    // A copy of an open connection (shares its engine connection, context and lock).
    explicit Database(const sqlite3_wrapper::SQLCrypto& connection)
        : Base(connection) {}
    // A derived connection (mode 0: same file, 1: in memory).
    Database(const sqlite3_wrapper::SQLCrypto& source, int mode) : Base(source, mode) {}

    // A strong reference to element 0 of list: std::out_of_range for an empty list,
    // DaoAccessViolationException "Access violation" when the connection is gone.
    static boost::shared_ptr<Database> LockConnection(const ConnectionList& list);
    // A strong reference to one element of a list; DaoAccessViolationException "Access
    // violation" when the connection is gone.
    static boost::shared_ptr<Database> LockConnection(const boost::weak_ptr<Database>& reference);

    // 0 when the data-access object makes the connection, one more at each change of
    // password; transactions compare it with the value they captured.
    std::uint32_t generation = 0;

    // The generation read and raised atomically: a change of password raises it on one
    // thread while transactions are made on others.
    std::uint32_t GetGeneration() { return std::atomic_ref<std::uint32_t>(generation).load(); }
    void NextGeneration() { std::atomic_ref<std::uint32_t>(generation).fetch_add(1); }
};

}  // namespace vlt::dao
