#pragma once

#include <mutex>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "dao/idao.h"

namespace vlt::bl::helpers {

// What BeginTransaction answers.
namespace begin_transaction_result {
enum Type {
    Started = 0,            // the working copy exists and the data-access lock is held
    AlreadyStarted = 1,     // a working copy already existed; nothing was done
    LockRefused = 2,        // another party holds the data-access lock
    NoDao = 3,              // no data-access object (the vault is locked)
    WorkingCopyFailed = 4,  // the working copy could not be made; the lock was given back
};
}  // namespace begin_transaction_result

// What Commit answers.
namespace commit_result {
enum Type {
    Done = 0,   // written (or no transaction was open)
    NoDao = 1,  // no data-access object (the vault is locked)
};
}  // namespace commit_result

// The data-access object of the open vault, held weakly (the database context owns it, so
// the reference expires when the vault is locked), and the business-logic transaction over
// it: between BeginTransaction and Commit or Rollback the keeper holds the data-access lock
// through that object and an in-memory working copy, which every entity context then reads
// and writes instead of the file. The database context, the database distributor and the
// search engine share one keeper.
//
// Every operation runs entirely under the keeper's recursive mutex, the data-access lock
// and the making or copying of the working copy included. Lock order: the database
// context's mutex before this one, this one before the data-access layer's.
class DaoKeeper {
public:
    DaoKeeper() = default;
    DaoKeeper(const DaoKeeper&) = delete;
    DaoKeeper& operator=(const DaoKeeper&) = delete;

    // Keeps dao and drops any working copy (without touching the data-access lock). The
    // previous data-access object must be gone: RequireViolationException ("m_dao.expired()")
    // otherwise, and nothing changes.
    void SetDao(const boost::weak_ptr<vlt::dao::IDao>& dao);

    // Takes the data-access lock through the data-access object and makes the working copy
    // (begin_transaction_result). An exception while the copy is made is swallowed: the lock
    // is given back and WorkingCopyFailed answered.
    int BeginTransaction();

    // Writes the working copy into the data-access object, drops it and gives back the lock
    // (commit_result). An exception of the copy leaves to the caller with the working copy
    // and the lock as they were, so that the caller can still roll back.
    int Commit();

    // Drops the working copy and gives back the lock when the data-access object still
    // exists (the release happens only if that object holds the lock).
    void Rollback();

    // The working copy while a transaction is open, else the data-access object (empty when
    // it is gone).
    boost::shared_ptr<vlt::dao::IDao> GetDao();

    // Whether a working copy exists.
    bool HasTransaction();

    // The data-access object itself, whether or not a transaction is open; empty when gone.
    boost::shared_ptr<vlt::dao::IDao> GetFileDao();

    // The working copy; empty outside a transaction.
    boost::shared_ptr<vlt::dao::IInMemoryDao> GetWorkingCopy();

private:
    std::recursive_mutex m_mutex;
    boost::weak_ptr<vlt::dao::IDao> m_dao;
    boost::shared_ptr<vlt::dao::IInMemoryDao> m_workingCopy;
};

}  // namespace vlt::bl::helpers
