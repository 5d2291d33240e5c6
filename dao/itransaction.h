#pragma once

namespace vlt::dao {

// A transaction of a data-access object: the statements run on its connection between
// Begin and Commit are stored together, and the entity change events they cause reach the
// ordinary subscribers only after a successful Commit (never after a Rollback).
//
// Begin holds the data-access object's transaction mutex until Commit or Rollback, so the
// transactions of one data-access object are serialised across threads. Commit and
// Rollback are to be called after a successful Begin, on the thread that called it. A
// transaction may be begun again after it has finished.
class ITransaction {
public:
    // Rolls back a transaction that was begun and not finished; never throws.
    virtual ~ITransaction() = default;
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

}  // namespace vlt::dao
