#pragma once

#include <boost/shared_ptr.hpp>

#include "dao/idao.h"
#include "dao/itransaction.h"

namespace vlt::dao {

// Runs work inside a new transaction of dao: Begin, work(), Commit. When work throws, the
// transaction is rolled back and the exception propagates (an exception of the rollback
// itself propagates in its place). A failed Begin or Commit ends its transaction itself
// (its mutex freed, its events dropped) and propagates as it is: rolling back a
// transaction that is no longer open would only hide that failure.
template <typename Work>
void RunInTransaction(IDao& dao, Work&& work) {
    const boost::shared_ptr<ITransaction> transaction = dao.CreateTransaction();
    transaction->Begin();
    try {
        work();
    } catch (...) {
        transaction->Rollback();
        throw;
    }
    transaction->Commit();
}

}  // namespace vlt::dao
