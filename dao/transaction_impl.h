#pragma once

#include <cstdint>
#include <mutex>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "dao/database.h"
#include "dao/itransaction.h"
#include "dao/notification_center.h"

namespace vlt::dao {

// A transaction on a data-access object's connection ("BEGIN IMMEDIATE TRANSACTION",
// "COMMIT TRANSACTION", "ROLLBACK TRANSACTION") that holds back the entity events of the
// object's notification center from Begin to the end: a commit delivers them, a rollback
// drops them. Made by the data-access object's CreateTransaction with boost::make_shared.
//
// Begin locks the data-access object's transaction mutex (recursive, shared by all its
// transactions) and keeps it until Commit or Rollback, which release it before the held
// events go out, so an event sink may begin a new transaction of the same object. The
// events are held from the moment the engine's transaction is open; a Begin that fails
// (the engine refuses a transaction inside an open one, or the file stays busy) releases
// the mutex and leaves the center alone.
// Commit and Rollback end the transaction also when their statement fails: the mutex is
// released, the events dropped, and the failure thrown. A COMMIT that fails while the
// engine stays inside the transaction is rolled back by the connection's Execute, so the
// connection is never left in a transaction that no object will end.
//
// The connection is held weakly together with the generation it had when the transaction
// was made: every statement fails with DaoAccessViolationException "Access violation" once
// the data-access object is gone, and with DaoZombieObjectException "The object is zombie"
// once its password has been changed since.
//
// Commit or Rollback of a transaction that is not open (never begun, or already ended)
// throws std::logic_error "The transaction is not open" and changes nothing.
class TransactionImpl : public ITransaction {
public:
    // DaoAccessViolationException when connection is gone. Locks and executes nothing.
    TransactionImpl(const boost::weak_ptr<Database>& connection, boost::shared_ptr<std::recursive_mutex> mutex,
                    boost::shared_ptr<NotificationCenter> center);
    // Rolls back a transaction that was begun and not finished, ignoring any failure.
    ~TransactionImpl() override;

    TransactionImpl(const TransactionImpl&) = delete;
    TransactionImpl& operator=(const TransactionImpl&) = delete;

    void Begin() override;
    void Commit() override;
    void Rollback() override;

private:
    // The connection, for one statement: access violation or zombie as above.
    boost::shared_ptr<Database> LockConnection() const;
    // Runs the ending statement, then marks the transaction finished, releases the mutex
    // and ends the center's deferral (delivering the events only when deliver and the
    // statement succeeded); a failure of the statement is thrown after all that.
    template <typename Statement>
    void End(Statement statement, bool deliver);

    boost::weak_ptr<Database> m_connection;
    std::uint32_t m_generation;
    boost::shared_ptr<std::recursive_mutex> m_mutex;
    boost::shared_ptr<NotificationCenter> m_center;
    bool m_finished = true;
};

}  // namespace vlt::dao
