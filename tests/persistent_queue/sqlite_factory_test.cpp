// Construction of the queue factory: where the file goes and with which mode, the repair
// at start, the moving aside of a damaged file, and the keeping of a file that is merely
// locked or unreadable.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "queue_fixture.h"

namespace queue_test {
namespace {

using persistent_queue::sDatabaseRecreated;

class SqliteFactoryTest : public QueueTest {
 protected:
  // A database with one queue "keep" holding the record "kept".
  void MakeDatabaseWithRecord() {
    oxa::result_t r = -1;
    auto factory = MakeFactory(&r);
    ASSERT_EQ(r, oxa::sOk);
    auto producer = Producer(factory.get(), "", "keep");
    ASSERT_EQ(producer->Push(ToBytes("kept")), oxa::sOk);
  }

  // The record still waits in "keep".
  void ExpectRecordKept() {
    oxa::result_t r = -1;
    auto factory = MakeFactory(&r);
    ASSERT_EQ(r, oxa::sOk);
    auto consumer = Consumer(factory.get(), "", "keep", &r);
    EXPECT_EQ(r, oxa::sOk);
    Bytes data;
    std::int64_t id = 0;
    ASSERT_EQ(consumer->Pop(data, id), oxa::sOk);
    EXPECT_EQ(ToText(data), "kept");
  }
};

TEST_F(SqliteFactoryTest, FirstStartMakesAnOwnerOnlyFileInWalMode) {
  oxa::result_t r = -1;
  {
    auto factory = MakeFactory(&r);
    ASSERT_EQ(r, oxa::sOk);
    Producer(factory.get(), "", "q", 0, &r);
    EXPECT_EQ(r, oxa::sOk);
    Consumer(factory.get(), "", "q", &r);
    EXPECT_EQ(r, oxa::sOk);
    struct stat st;
    ASSERT_EQ(::stat(DbPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((DbPath() + "-wal").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    OutsideConnection outside(DbPath());
    EXPECT_EQ(outside.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(outside.Int("SELECT count(*) FROM sqlite_master WHERE name = 'QueueInfoTable'"), 1);
  }
  EXPECT_FALSE(FileExists(DbPath() + ".bak"));
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

TEST_F(SqliteFactoryTest, DamagedFileIsMovedAsideAndANewOneMade) {
  struct Case {
    const char* name;
    void (*damage)(const std::string& path);
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const std::string& path) { WriteFile(path, std::string(8192, '\x5a') + "not a database"); }},
      {"damaged table page",
       [](const std::string& path) {
         // A database whose second page (the queue table's root) is overwritten.
         {
           OutsideConnection c(path);
           c.Exec("PRAGMA journal_mode = DELETE");
           c.Exec("CREATE TABLE IF NOT EXISTS  QueueInfoTable (queueName TEXT PRIMARY KEY, size INTEGER)");
           c.Exec("CREATE TABLE q (isRead INTEGER, data BLOB)");
           c.Exec("INSERT INTO QueueInfoTable VALUES ('q', 3)");
           c.Exec("INSERT INTO q VALUES (0, x'616263')");
         }
         const std::string bytes = ReadFile(path);
         std::string damaged = bytes;
         for (std::size_t i = 4096; i < 8192 && i < damaged.size(); ++i) damaged[i] = '\xee';
         WriteFile(path, damaged);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(DbPath().c_str());
    ::unlink((DbPath() + ".bak").c_str());
    if (std::string(c.name) == "damaged table page") {
      // The file must exist before the outside connection opens it.
      WriteFile(DbPath(), "");
    }
    c.damage(DbPath());
    WriteFile(DbPath() + "-wal", "stale log");
    const std::string before = ReadFile(DbPath());
    locator.tracer.Clear();

    oxa::result_t r = -1;
    auto factory = MakeFactory(&r);
    ASSERT_EQ(r, oxa::sOk);  // the recreation is told to the first users of each queue
    EXPECT_TRUE(locator.tracer.Count("Database file was copied to .bak") > 0);
    EXPECT_EQ(ReadFile(DbPath() + ".bak"), before);
    // A log left beside the damaged file never reaches the new database: it goes with the
    // file to ".bak-wal" when SQLite has not already dropped it.
    if (FileExists(DbPath() + ".bak-wal")) {
      EXPECT_EQ(ReadFile(DbPath() + ".bak-wal"), "stale log");
    }

    Producer(factory.get(), "", "q", 0, &r);
    EXPECT_EQ(r, sDatabaseRecreated);
    Producer(factory.get(), "", "q", 0, &r);
    EXPECT_EQ(r, oxa::sOk);
    Consumer(factory.get(), "", "q", &r);
    EXPECT_EQ(r, sDatabaseRecreated);
    Consumer(factory.get(), "", "q", &r);
    EXPECT_EQ(r, oxa::sOk);
    Consumer(factory.get(), "", "other", &r);
    EXPECT_EQ(r, sDatabaseRecreated);

    // The new file works and starts empty.
    auto consumer = Consumer(factory.get(), "", "q");
    Bytes data;
    std::int64_t id = 0;
    EXPECT_EQ(consumer->Pop(data, id), oxa::sFalse);
  }
}

// A lock held by another program past the busy timeout fails the construction with a
// result code; the file and its records stay.
TEST_F(SqliteFactoryTest, LockedFileIsKept) {
  MakeDatabaseWithRecord();
  {
    ShortWaits waits(100);
    OutsideConnection holder(DbPath());
    ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    ASSERT_EQ(holder.Exec("INSERT INTO QueueInfoTable VALUES ('held', 0)"), SQLITE_OK);
    oxa::result_t r = 0;
    auto factory = MakeFactory(&r);
    EXPECT_EQ(r, oxa::eFail);
    EXPECT_FALSE(factory);
    EXPECT_FALSE(FileExists(DbPath() + ".bak"));
    EXPECT_TRUE(locator.tracer.Count("SQLite error: 5") > 0);
    holder.Exec("ROLLBACK");
  }
  ExpectRecordKept();
  EXPECT_FALSE(FileExists(DbPath() + ".bak"));
}

// The attempt runs in a child process without root's rights to files, so that the
// permissions apply even when the tests run as root.
TEST_F(SqliteFactoryTest, UnreadableFileIsKept) {
  MakeDatabaseWithRecord();
  const std::string before = ReadFile(DbPath());
  ASSERT_EQ(::chmod(DbPath().c_str(), 0), 0);
  ASSERT_EQ(::chmod(folder.path.c_str(), 0777), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    oxa::result_t r = 0;
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    persistent_queue::GetObjectFactory(&locator, persistent_queue::kClsidSqliteFactory, classFactory.receive_typed());
    oxa::objptr_t<persistent_queue::IQueueFactory> factory;
    r = classFactory->CreateInstance(&locator, oxa::iid_of<persistent_queue::IQueueFactory>, factory.receive());
    factory.detach();
    classFactory.detach();
    (void)!::write(fds[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(fds[1]);
  oxa::result_t childResult = 0;
  ASSERT_EQ(::read(fds[0], &childResult, sizeof childResult), static_cast<ssize_t>(sizeof childResult));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(childResult, oxa::eAccessDenied);
  ASSERT_EQ(::chmod(DbPath().c_str(), 0600), 0);
  EXPECT_FALSE(FileExists(DbPath() + ".bak"));
  EXPECT_EQ(ReadFile(DbPath()), before);
  ExpectRecordKept();
}

TEST_F(SqliteFactoryTest, FileLocation) {
  struct Case {
    const char* name;
    bool serveEnvironment;
    oxa::result_t expansion;
    const char* subfolder;
    oxa::result_t expected;
    const char* fileCreated;  // relative to the temporary folder
  };
  const Case cases[] = {
      {"data folder", true, oxa::sOk, "", oxa::sOk, "persistent_q.db"},
      {"no environment service", false, oxa::sOk, "", oxa::sOk, "persistent_q.db"},
      {"expansion fails", true, oxa::eNotFound, "", oxa::sOk, "persistent_q.db"},
      {"missing folder", true, oxa::sOk, "/missing", oxa::eFileNotFound, nullptr},
  };
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  // Without an environment the file goes to the working folder.
  ASSERT_EQ(::chdir(folder.path.c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(DbPath().c_str());
    locator.serveEnvironment = c.serveEnvironment;
    locator.environment.result = c.expansion;
    locator.environment.folder = folder.path + c.subfolder;
    oxa::result_t r = -1;
    auto factory = MakeFactory(&r);
    EXPECT_EQ(r, c.expected);
    if (c.fileCreated) {
      EXPECT_TRUE(FileExists(folder.path + "/" + c.fileCreated));
    } else {
      EXPECT_FALSE(FileExists(folder.path + c.subfolder));
    }
  }
  ASSERT_EQ(::chdir(previous), 0);
}

TEST_F(SqliteFactoryTest, StartResetsHandedOutRecordsAndRecountsSizes) {
  std::int64_t idA = 0;
  {
    auto factory = MakeFactory();
    auto producer = Producer(factory.get(), "", "q");
    auto consumer = Consumer(factory.get(), "", "q");
    ASSERT_EQ(producer->Push(ToBytes("A")), oxa::sOk);
    ASSERT_EQ(producer->Push(ToBytes("BBB")), oxa::sOk);
    Bytes data;
    ASSERT_EQ(consumer->Pop(data, idA), oxa::sOk);
    OutsideConnection outside(DbPath());
    ASSERT_EQ(outside.Exec("UPDATE QueueInfoTable SET size = 999 WHERE queueName = 'q'"), SQLITE_OK);
    // A row whose producer failed before its table was made.
    ASSERT_EQ(outside.Exec("INSERT INTO QueueInfoTable VALUES ('ghost', 5)"), SQLITE_OK);
    // A table without a row keeps its marks.
    ASSERT_EQ(outside.Exec("CREATE TABLE norow (isRead INTEGER, data BLOB)"), SQLITE_OK);
    ASSERT_EQ(outside.Exec("INSERT INTO norow VALUES (1, x'01')"), SQLITE_OK);
  }
  oxa::result_t r = -1;
  auto factory = MakeFactory(&r);
  ASSERT_EQ(r, oxa::sOk);
  EXPECT_FALSE(FileExists(DbPath() + ".bak"));
  OutsideConnection outside(DbPath());
  EXPECT_EQ(outside.StoredSize("q"), 4);
  EXPECT_EQ(outside.StoredSize("ghost"), 0);
  EXPECT_EQ(outside.Int("SELECT isRead FROM norow"), 1);
  auto consumer = Consumer(factory.get(), "", "q");
  Bytes data;
  std::int64_t id = 0;
  ASSERT_EQ(consumer->Pop(data, id), oxa::sOk);
  EXPECT_EQ(ToText(data), "A");
  EXPECT_EQ(id, idA);
}

// Only the joined name counts: "a" + "bc" and "ab" + "c" are one queue with one row.
TEST_F(SqliteFactoryTest, PrefixAndNameAreJoined) {
  auto factory = MakeFactory();
  auto producer = Producer(factory.get(), "a", "bc");
  auto producer2 = Producer(factory.get(), "ab", "c");
  auto consumer = Consumer(factory.get(), "abc", "");
  ASSERT_EQ(producer->Push(ToBytes("1")), oxa::sOk);
  ASSERT_EQ(producer2->Push(ToBytes("22")), oxa::sOk);
  Bytes data;
  std::int64_t id = 0;
  ASSERT_EQ(consumer->Pop(data, id), oxa::sOk);
  EXPECT_EQ(ToText(data), "1");
  OutsideConnection outside(DbPath());
  EXPECT_EQ(outside.Int("SELECT count(*) FROM QueueInfoTable"), 1);
  EXPECT_EQ(outside.StoredSize("abc"), 3);
}

// Names that SQL would read as syntax are only names.
TEST_F(SqliteFactoryTest, QueueNamesAreQuotedAndBound) {
  auto factory = MakeFactory();
  const char* name = "x\" (a INTEGER); DROP TABLE QueueInfoTable; --'";
  auto producer = Producer(factory.get(), "", name);
  auto consumer = Consumer(factory.get(), "", name);
  ASSERT_EQ(producer->Push(ToBytes("v")), oxa::sOk);
  Bytes data;
  std::int64_t id = 0;
  ASSERT_EQ(consumer->Pop(data, id), oxa::sOk);
  EXPECT_EQ(consumer->Ack(id), oxa::sOk);
  OutsideConnection outside(DbPath());
  EXPECT_EQ(outside.Int("SELECT count(*) FROM QueueInfoTable"), 1);
}

TEST_F(SqliteFactoryTest, ClassIdLookup) {
  oxa::objptr_t<oxa::IObjectFactory> classFactory;
  EXPECT_EQ(persistent_queue::GetObjectFactory(&locator, 0x12345678u, classFactory.receive_typed()),
            oxa::eNotImplemented);
  EXPECT_FALSE(classFactory);
  ASSERT_EQ(persistent_queue::GetObjectFactory(&locator, persistent_queue::kClsidSqliteFactory,
                                               classFactory.receive_typed()),
            oxa::sOk);
  oxa::objptr_t<oxa::IObject> object;
  EXPECT_EQ(classFactory->CreateInstance(&locator, 0x12345678u, object.receive()), oxa::eNoInterface);
  EXPECT_FALSE(object);
  EXPECT_EQ(locator.allocator.live.load(), 0);
}

}  // namespace
}  // namespace queue_test
