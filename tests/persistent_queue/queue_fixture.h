// Test fixture of the persistent queue: the shared test locator (counting allocator,
// recording tracer) with an environment that puts "%Data%" in a temporary folder, the
// factory made through its class-id lookup, and a plain SQLite connection of the test's
// own for looking at (or locking) the database file from outside the component.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "oxa/ienvironment.h"
#include "oxa/iobject_factory.h"
#include "persistent_queue/iqueue_factory.h"
#include "persistent_queue/sqlite_connection.h"
#include "persistent_queue/sqlite_factory.h"
#include "support/service_locator.h"
#include "support/temp_folder.h"

namespace queue_test {

using Bytes = oxa::types::vector_t<unsigned char>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline oxa::string8_t S(const char* text) { return oxa::string8_t(text); }

// Replaces "%Data%" with folder; fails with result when that is negative.
class FolderEnvironment : public oxa::test::Counted<oxa::IEnvironment> {
 public:
  oxa::result_t ExpandEnvironmentVars(const char16_t* text, oxa::string16_t& out) override {
    if (oxa::Failed(result)) return result;
    std::u16string in(text);
    const std::u16string variable = u"%Data%";
    const auto at = in.find(variable);
    std::u16string folder16(folder.begin(), folder.end());
    if (at != std::u16string::npos) in.replace(at, variable.size(), folder16);
    out = oxa::string16_t(in.c_str());
    return at != std::u16string::npos ? 1 : 0;
  }
  std::string folder;
  oxa::result_t result = oxa::sOk;
};

// The shared test locator (counting allocator, recording tracer) that also serves the
// environment while serveEnvironment is set.
class FakeLocator : public oxa::test::ServiceLocator {
 public:
  oxa::result_t GetInterface(oxa::iid_t iid, oxa::clsid_t clsid, void** out) override {
    if (iid == oxa::iid_of<oxa::IEnvironment> && serveEnvironment) return environment.QueryInterface(iid, out);
    return ServiceLocator::GetInterface(iid, clsid, out);
  }
  FolderEnvironment environment;
  bool serveEnvironment = true;
};

using oxa::test::TempFolder;

inline bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

inline std::string ReadFile(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A plain connection of the test (no shared cache), for reading and writing the file
// the way another program would.
class OutsideConnection {
 public:
  explicit OutsideConnection(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(m_db, 5000);
  }
  ~OutsideConnection() { sqlite3_close(m_db); }
  OutsideConnection(const OutsideConnection&) = delete;
  OutsideConnection& operator=(const OutsideConnection&) = delete;

  int Exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
  // The first column of the first row as a 64-bit integer; -1 without a row.
  std::int64_t Int(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return value;
  }
  std::string Text(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (text) value = text;
    }
    sqlite3_finalize(s);
    return value;
  }
  // The stored size of a queue (-1 without a row).
  std::int64_t StoredSize(const std::string& table) {
    return Int("SELECT size FROM QueueInfoTable WHERE queueName = '" + table + "'");
  }

 private:
  sqlite3* m_db = nullptr;
};

// Shortens the lock waits for the duration of a test.
class ShortWaits {
 public:
  explicit ShortWaits(int busyMs = 200, int unlockMs = 10000)
      : m_busy(persistent_queue::WaitSettings::busyTimeoutMs), m_unlock(persistent_queue::WaitSettings::unlockWaitMs) {
    persistent_queue::WaitSettings::busyTimeoutMs = busyMs;
    persistent_queue::WaitSettings::unlockWaitMs = unlockMs;
  }
  ~ShortWaits() {
    persistent_queue::WaitSettings::busyTimeoutMs = m_busy;
    persistent_queue::WaitSettings::unlockWaitMs = m_unlock;
  }

 private:
  int m_busy;
  int m_unlock;
};

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path.empty());
    locator.environment.folder = folder.path;
  }

  std::string DbPath() const { return folder.path + "/persistent_q.db"; }

  // A factory made by class id; *result receives the creation's result.
  oxa::objptr_t<persistent_queue::IQueueFactory> MakeFactory(oxa::result_t* result = nullptr) {
    oxa::objptr_t<oxa::IObjectFactory> classFactory;
    EXPECT_EQ(persistent_queue::GetObjectFactory(&locator, persistent_queue::kClsidSqliteFactory,
                                                 classFactory.receive_typed()),
              oxa::sOk);
    oxa::objptr_t<persistent_queue::IQueueFactory> factory;
    const oxa::result_t r = classFactory->CreateInstance(&locator, oxa::iid_of<persistent_queue::IQueueFactory>,
                                                         factory.receive());
    if (result) *result = r;
    return factory;
  }

  oxa::objptr_t<persistent_queue::IQueueProducer> Producer(persistent_queue::IQueueFactory* factory,
                                                           const char* prefix, const char* name,
                                                           std::uint32_t limit = 0, oxa::result_t* result = nullptr) {
    oxa::objptr_t<persistent_queue::IQueueProducer> producer;
    const oxa::result_t r = factory->CreateProducer(S(prefix), S(name), limit, producer.receive_typed());
    if (result) *result = r;
    EXPECT_TRUE(oxa::Succeeded(r)) << std::hex << r;
    return producer;
  }

  oxa::objptr_t<persistent_queue::IQueueAckConsumer> Consumer(persistent_queue::IQueueFactory* factory,
                                                              const char* prefix, const char* name,
                                                              oxa::result_t* result = nullptr) {
    oxa::objptr_t<persistent_queue::IQueueAckConsumer> consumer;
    const oxa::result_t r = factory->CreateAckConsumer(S(prefix), S(name), consumer.receive_typed());
    if (result) *result = r;
    EXPECT_TRUE(oxa::Succeeded(r)) << std::hex << r;
    return consumer;
  }

  TempFolder folder;
  FakeLocator locator;
};

}  // namespace queue_test
