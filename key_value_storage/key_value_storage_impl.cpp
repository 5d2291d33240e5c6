#include "key_value_storage_impl.h"

#include <climits>

#include "key_hash.h"
#include "key_value_storage_enumerator_impl.h"
#include "kv_trace.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace data_storage {

namespace sq = safe_sqlite3;

namespace {

constexpr const char* kStatementTexts[] = {
    "INSERT INTO storage (keyhash, keylob, valuelob) VALUES (?001, ?002, ?003)",
    "UPDATE storage SET valuelob = ?003 WHERE keyhash = ?001 AND keylob = ?002",
    "UPDATE storage SET valuelob = ?002 WHERE rowid = ?001",
    "SELECT rowid, valuelob FROM storage WHERE keyhash = ?001 AND keylob = ?002",
    "SELECT keylob, valuelob FROM storage WHERE rowid = ?001",
    "DELETE FROM storage WHERE keyhash = ?001 AND keylob = ?002",
    "DELETE FROM storage WHERE rowid = ?001",
    "SELECT keylob FROM storage WHERE rowid = ?001",
    "SELECT valuelob FROM storage WHERE rowid = ?001",
    "BEGIN TRANSACTION",
    "COMMIT TRANSACTION",
    "ROLLBACK TRANSACTION",
    // Takes the write lock at once, so that an insert's look-up and its write form one
    // step against every other writer of the file.
    "BEGIN IMMEDIATE TRANSACTION",
};

// Lines recorded in the exceptions of the store.
constexpr std::int32_t kLineBind = 398;
constexpr std::int32_t kLineChangesNone = 431;
constexpr std::int32_t kLineChangesMany = 432;
constexpr std::int32_t kLineGetById = 478;
constexpr std::int32_t kLineCreateEnumerator = 525;

// A zero-length key or value is bound as an empty blob, never as NULL (which would equal
// nothing and make the record unreachable by key).
const unsigned char kNoBytes[1] = {0};

// Resets a cached statement and clears its bindings on every way out of a method.
class UsedStatement {
 public:
  explicit UsedStatement(sq::sqlite3_stmt* statement) noexcept : m_statement(statement) {}
  ~UsedStatement() {
    sq::sqlite3_reset(m_statement);
    sq::sqlite3_clear_bindings(m_statement);
  }
  UsedStatement(const UsedStatement&) = delete;
  UsedStatement& operator=(const UsedStatement&) = delete;
  sq::sqlite3_stmt* get() const noexcept { return m_statement; }

 private:
  sq::sqlite3_stmt* m_statement;
};

}  // namespace

void ReadColumnBytes(sq::sqlite3_stmt* statement, int column, byte_vector_t& out) {
  const auto* bytes = static_cast<const unsigned char*>(sq::sqlite3_column_blob(statement, column));
  const int size = sq::sqlite3_column_bytes(statement, column);
  out.clear();
  if (bytes && size > 0) out.append(bytes, bytes + size);
}

KeyValueStorageImpl::KeyValueStorageImpl(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_database(GetTracer()) {}

KeyValueStorageImpl::~KeyValueStorageImpl() = default;

oxa::result_t KeyValueStorageImpl::Fail() noexcept {
  return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
}

sq::sqlite3_stmt* KeyValueStorageImpl::Statement(StatementIndex index) {
  StatementHandle& handle = m_statements[index];
  if (!handle) {
    StatementHandle prepared = m_database.Prepare(kStatementTexts[index]);
    handle = std::move(prepared);
  }
  return handle.get();
}

void KeyValueStorageImpl::CheckBind(int rc) {
  if (rc == 0) return;
  m_database.TraceSqliteError(rc, m_database.connection());
  m_database.ReportFailure(rc, kLineBind);
}

void KeyValueStorageImpl::BindBytes(sq::sqlite3_stmt* statement, int parameter, const byte_range_t& bytes) {
  const std::size_t size = bytes.first ? bytes.size() : 0;
  if (size > static_cast<std::size_t>(INT_MAX)) CheckBind(18);  // SQLITE_TOOBIG
  CheckBind(sq::sqlite3_bind_blob(statement, parameter, size ? bytes.first : kNoBytes, static_cast<int>(size),
                                  SQLITE_STATIC));
}

void KeyValueStorageImpl::BindId(sq::sqlite3_stmt* statement, int parameter, std::int64_t value) {
  CheckBind(sq::sqlite3_bind_int64(statement, parameter, value));
}

void KeyValueStorageImpl::BindKey(sq::sqlite3_stmt* statement, const byte_range_t& key) {
  const std::size_t size = key.first ? key.size() : 0;
  BindId(statement, 1, static_cast<std::int64_t>(KeyHash(key.first, size)));
  BindBytes(statement, 2, key);
}

void KeyValueStorageImpl::CheckChanges() {
  const int changes = sq::sqlite3_changes(m_database.connection());
  if (changes == 1) return;
  if (changes == 0)
    throw oxa::InvalidResultException(kStorageSourceFile, kLineChangesNone, oxa::eNotFound, u"changes != 0");
  throw oxa::InvalidResultException(kStorageSourceFile, kLineChangesMany, oxa::eUnexpected, u"changes == 1");
}

oxa::result_t KeyValueStorageImpl::InsertLocked(const byte_range_t& key, const byte_range_t& value, row_id_t& id) {
  UsedStatement select(Statement(kSelectByKey));
  BindKey(select.get(), key);
  if (m_database.Step(select.get())) {
    id = sq::sqlite3_column_int64(select.get(), 0);
    return oxa::eAlreadyExists;
  }
  UsedStatement insert(Statement(kInsert));
  BindKey(insert.get(), key);
  BindBytes(insert.get(), 3, value);
  m_database.Step(insert.get());
  id = sq::sqlite3_last_insert_rowid(m_database.connection());
  return oxa::sOk;
}

oxa::result_t KeyValueStorageImpl::Insert(const byte_range_t& key, const byte_range_t& value, row_id_t& id) {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    // Outside a caller's transaction the look-up and the insert run in one immediate
    // transaction, so that no other connection (of this process or another) can insert
    // the same key between them.
    const bool ownTransaction = sq::sqlite3_get_autocommit(m_database.connection()) != 0;
    if (ownTransaction) RunTransactionStatement(kBeginImmediate);
    row_id_t found = 0;
    oxa::result_t r;
    try {
      r = InsertLocked(key, value, found);
      if (ownTransaction) RunTransactionStatement(kCommit);
    } catch (...) {
      if (ownTransaction && sq::sqlite3_get_autocommit(m_database.connection()) == 0) {
        try {
          RunTransactionStatement(kRollback);
        } catch (...) {
          // The connection ends the transaction when it closes at the latest.
        }
      }
      throw;
    }
    id = found;
    return r;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::Update(const byte_range_t& key, const byte_range_t& value) {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    UsedStatement update(Statement(kUpdateByKey));
    BindKey(update.get(), key);
    BindBytes(update.get(), 3, value);
    m_database.Step(update.get());
    CheckChanges();
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::UpdateById(row_id_t id, const byte_range_t& value) {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    UsedStatement update(Statement(kUpdateById));
    BindId(update.get(), 1, id);
    BindBytes(update.get(), 2, value);
    m_database.Step(update.get());
    CheckChanges();
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::Get(const byte_range_t& key, byte_vector_t& value, row_id_t& id) {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    UsedStatement select(Statement(kSelectByKey));
    BindKey(select.get(), key);
    if (!m_database.Step(select.get())) return oxa::eNotFound;
    id = sq::sqlite3_column_int64(select.get(), 0);
    ReadColumnBytes(select.get(), 1, value);
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::GetById(row_id_t id, byte_vector_t& key, byte_vector_t& value) {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    UsedStatement select(Statement(kSelectById));
    BindId(select.get(), 1, id);
    if (!m_database.Step(select.get()))
      throw oxa::InvalidResultException(kStorageSourceFile, kLineGetById, oxa::eNotFound, u"Step(get)");
    ReadColumnBytes(select.get(), 0, key);
    ReadColumnBytes(select.get(), 1, value);
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::Remove(const byte_range_t& key) {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    UsedStatement remove(Statement(kDeleteByKey));
    BindKey(remove.get(), key);
    m_database.Step(remove.get());
    CheckChanges();
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::RemoveById(row_id_t id) {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    UsedStatement remove(Statement(kDeleteById));
    BindId(remove.get(), 1, id);
    m_database.Step(remove.get());
    CheckChanges();
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

void KeyValueStorageImpl::ReadById(StatementIndex index, row_id_t id, byte_vector_t& out) {
  oxa::sync::ScopedLock lock(m_lock.native());
  UsedStatement select(Statement(index));
  BindId(select.get(), 1, id);
  if (!m_database.Step(select.get()))
    throw oxa::InvalidResultException(kStorageSourceFile, kLineGetById, oxa::eNotFound, u"Step(get)");
  ReadColumnBytes(select.get(), 0, out);
}

void KeyValueStorageImpl::ReadKeyById(row_id_t id, byte_vector_t& key) { ReadById(kKeyById, id, key); }
void KeyValueStorageImpl::ReadValueById(row_id_t id, byte_vector_t& value) { ReadById(kValueById, id, value); }

oxa::result_t KeyValueStorageImpl::CreateEnumerator(IIndexedKeyValueStorageEnumerator** enumerator) {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    oxa::objptr_t<KeyValueStorageEnumeratorObject> created;
    const oxa::result_t r = oxa::CreateObject(GetServiceLocator(), created);
    if (r < 0) throw oxa::CheckResultFailedException(kStorageSourceFile, kLineCreateEnumerator, r);
    created->Init(this);
    return created->QueryInterface(oxa::iid_of<IIndexedKeyValueStorageEnumerator>, reinterpret_cast<void**>(enumerator));
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::Vacuum() {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    m_database.Execute("VACUUM");
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::Clear() {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    m_database.Execute("DELETE FROM storage");
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

void KeyValueStorageImpl::RunTransactionStatement(StatementIndex index) {
  sq::sqlite3_stmt* statement = Statement(index);
  struct Reset {
    sq::sqlite3_stmt* s;
    ~Reset() { sq::sqlite3_reset(s); }
  } reset{statement};
  m_database.Step(statement);
}

oxa::result_t KeyValueStorageImpl::Begin() {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    RunTransactionStatement(kBegin);
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::Commit() {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    RunTransactionStatement(kCommit);
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageImpl::Rollback() {
  try {
    oxa::sync::ScopedLock lock(m_lock.native());
    RunTransactionStatement(kRollback);
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

}  // namespace data_storage
