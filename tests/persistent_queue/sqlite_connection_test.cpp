// The layer under every queue operation: connection set-up, the wait for table locks of
// other connections of the shared cache, transactions, SQLite failure texts, identifier
// quoting and the turning of exceptions into result codes.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "persistent_queue/dispexceptions.h"
#include "persistent_queue/scoped_transaction.h"
#include "persistent_queue/sqlite_exception.h"
#include "queue_fixture.h"

namespace queue_test {
namespace {

using persistent_queue::CriticalSection;
using persistent_queue::SqliteConnection;
using persistent_queue::SqliteException;
using persistent_queue::StatementPtr;

class SqliteConnectionTest : public QueueTest {
 protected:
  std::shared_ptr<SqliteConnection> Open(bool configure) {
    return std::make_shared<SqliteConnection>(DbPath(), &locator, std::make_shared<CriticalSection>(), configure);
  }
  static std::string Single(SqliteConnection& c, const char* sql) {
    StatementPtr s;
    EXPECT_EQ(c.Prepare(sql, s), SQLITE_OK);
    EXPECT_EQ(c.Step(s.get()), SQLITE_ROW);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return text ? text : "";
  }
  static std::string Utf8(const oxa::string16_t& text) { return std::string(text.begin(), text.end()); }
};

TEST_F(SqliteConnectionTest, MainConnectionSetsWalNormalAndCache) {
  auto main = Open(true);
  EXPECT_EQ(Single(*main, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Single(*main, "PRAGMA synchronous"), "1");  // NORMAL, never OFF
  EXPECT_EQ(Single(*main, "PRAGMA cache_size"), "128");
}

TEST_F(SqliteConnectionTest, FailureTextCarriesSqliteCodeAndMessage) {
  auto c = Open(false);
  try {
    c->Execute("SELEKT 1");
    FAIL() << "no exception";
  } catch (const SqliteException& e) {
    EXPECT_EQ(e.Code(), oxa::eFail);
    EXPECT_EQ(e.SqliteCode(), SQLITE_ERROR);
    EXPECT_STREQ(e.what(), "SqliteException");
    EXPECT_EQ(Utf8(e.Text()), "Failed to prepare non returning statement: SQLite error: 1 (near \"SELEKT\": syntax error)");
    EXPECT_FALSE(e.IsDamage());
  }
}

TEST_F(SqliteConnectionTest, StepWaitsForTheHolderOfATableLockThenTimesOut) {
  ShortWaits waits(200, 100);
  auto holder = Open(true);
  auto waiter = Open(false);
  holder->Execute("CREATE TABLE t (x)");
  holder->BeginImmediate();
  holder->Execute("INSERT INTO t VALUES (1)");
  // Nobody lets go: the wait ends in the time-out, code 6.
  try {
    waiter->BeginImmediate();
    FAIL() << "no exception";
  } catch (const SqliteException& e) {
    EXPECT_EQ(e.SqliteCode(), SQLITE_LOCKED);
    EXPECT_EQ(e.StoredText(), oxa::string16_t(u"SQLite step timeout"));
  }
  // The holder commits while the waiter waits: the waiter goes on.
  persistent_queue::WaitSettings::unlockWaitMs = 10000;
  std::atomic<bool> done{false};
  std::thread committer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    holder->Commit();
    done = true;
  });
  waiter->BeginImmediate();
  committer.join();
  EXPECT_TRUE(done);
  waiter->Execute("INSERT INTO t VALUES (2)");
  waiter->Commit();
  EXPECT_EQ(Single(*waiter, "SELECT count(*) FROM t"), "2");
}

TEST_F(SqliteConnectionTest, ScopedTransactionRollsBackUnlessCommitted) {
  auto c = Open(true);
  c->Execute("CREATE TABLE t (x)");
  {
    persistent_queue::ScopedTransaction transaction(*c, &locator);
    c->Execute("INSERT INTO t VALUES (1)");
  }
  EXPECT_EQ(Single(*c, "SELECT count(*) FROM t"), "0");
  {
    persistent_queue::ScopedTransaction transaction(*c, &locator);
    c->Execute("INSERT INTO t VALUES (1)");
    transaction.Commit();
  }
  EXPECT_EQ(Single(*c, "SELECT count(*) FROM t"), "1");
}

TEST(QuoteIdentifierTest, QuotesAndDoublesQuotes) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"a\"b", "\"a\"\"b\""},
      {"\"; DROP TABLE x; --", "\"\"\"; DROP TABLE x; --\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(persistent_queue::QuoteIdentifier(in), out);
}

TEST(DispatchExceptionTest, EachKindGivesItsCodeAndTrace) {
  struct Case {
    const char* name;
    void (*thrower)();
    oxa::result_t expected;
    const char* tracePiece;
    bool tagged;
  };
  const Case cases[] = {
      {"system exception", [] { throw oxa::SystemException("f.cpp", 1, oxa::eAccessDenied, u"denied"); },
       oxa::eAccessDenied, "Op() SystemException", true},
      {"sqlite exception", [] { throw SqliteException("f.cpp", 2, 19, u"Failed", "constraint"); }, oxa::eFail,
       "Op() SqliteException", false},
      {"result code exception", [] { throw oxa::ResultCodeException("f.cpp", 3, oxa::eNotFound); }, oxa::eNotFound,
       "Op() ResultCodeException", false},
      {"standard exception", [] { throw std::runtime_error("boom"); }, oxa::eFail, "Op() std::exception boom", true},
      {"anything else", [] { throw 42; }, oxa::eFail, "Op() Unknown exception", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLocator locator;
    oxa::result_t r = 0;
    try {
      c.thrower();
    } catch (...) {
      r = persistent_queue::DispatchException(&locator, "Op");
    }
    EXPECT_EQ(r, c.expected);
    EXPECT_TRUE(locator.tracer.Count(c.tracePiece) > 0);
    EXPECT_EQ(locator.tracer.Count("persistent_q\t[dispexceptions.cpp:") > 0, c.tagged);
  }
}

}  // namespace
}  // namespace queue_test
