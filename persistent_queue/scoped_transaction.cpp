#include "persistent_queue/scoped_transaction.h"

#include <exception>

#include "oxa/itracer.h"
#include "persistent_queue/queue_trace.h"
#include "persistent_queue/sqlite_exception.h"

namespace persistent_queue {

ScopedTransaction::ScopedTransaction(SqliteConnection& connection, oxa::IServiceLocator* locator)
    : m_connection(connection), m_serviceLocator(locator) {
  m_connection.BeginImmediate();
}

ScopedTransaction::~ScopedTransaction() {
  if (m_committed) return;
  try {
    m_connection.Rollback();
  } catch (const SqliteException& e) {
    oxa::objptr_t<oxa::ITracer> tracer;
    if (m_serviceLocator) m_serviceLocator->GetInterface(oxa::iid_of<oxa::ITracer>, 0, tracer.receive());
    Trace(tracer.get(), oxa::ITracer::kInfo, PQ_TRACE_TAG(__FILE_NAME__),
          "ScopedTransaction::~ScopedTransaction() Rollback failed: ", static_cast<const oxa::Exception&>(e));
  } catch (...) {
    std::terminate();
  }
}

void ScopedTransaction::Commit() {
  m_connection.Commit();
  m_committed = true;
}

}  // namespace persistent_queue
