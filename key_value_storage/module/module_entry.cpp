// The two exports of the services module, and SQLite's start and end with the module.
// Everything else in the module is hidden, so the module keeps its own runtime, its own
// live-object counter and its own copy of SQLite.

#include <sqlite3.h>

#include "oxa/rtl/module_counter.h"
#include "source/ostrin_class_tables.h"

namespace {

// The module's SQLite does not initialise itself on first use: it is initialised when the
// module is loaded and shut down when it is unloaded or the process ends. The copy is the
// module's own, so neither step touches another SQLite user of the process. Shutting down
// while a connection is open is not allowed, so the shutdown is skipped while objects of
// the module (and so possibly their connections) are still alive.
class SqliteLifetime {
 public:
  SqliteLifetime() noexcept : m_initialised(sqlite3_initialize() == SQLITE_OK) {}
  ~SqliteLifetime() {
    if (m_initialised && oxa::ModuleCanUnloadResult() == 0) sqlite3_shutdown();
  }
  SqliteLifetime(const SqliteLifetime&) = delete;
  SqliteLifetime& operator=(const SqliteLifetime&) = delete;

 private:
  bool m_initialised;
};

const SqliteLifetime g_sqlite;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) oxa::result_t oxaGetObjectFactory(oxa::IServiceLocator* locator,
                                                                          oxa::clsid_t clsid,
                                                                          oxa::IObjectFactory** out) {
  return ostrin::GetModuleObjectFactory(locator, clsid, out);
}

__attribute__((visibility("default"))) std::int32_t oxaCanUnloadModule() { return oxa::ModuleCanUnloadResult(); }

}  // extern "C"
