// A write transaction for the life of a scope: BEGIN IMMEDIATE when made, ROLLBACK when
// the scope ends without Commit.
#pragma once

#include "oxa/iservice_locator.h"
#include "persistent_queue/sqlite_connection.h"

namespace persistent_queue {

class ScopedTransaction {
 public:
  ScopedTransaction(SqliteConnection& connection, oxa::IServiceLocator* locator);
  // A failed rollback is traced and the destructor ends normally, so that the failure
  // that caused it goes on unwinding.
  ~ScopedTransaction();
  ScopedTransaction(const ScopedTransaction&) = delete;
  ScopedTransaction& operator=(const ScopedTransaction&) = delete;

  void Commit();

 private:
  SqliteConnection& m_connection;
  bool m_committed = false;
  oxa::IServiceLocator* m_serviceLocator;
};

}  // namespace persistent_queue
