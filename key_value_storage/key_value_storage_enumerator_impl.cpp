#include "key_value_storage_enumerator_impl.h"

#include "key_value_storage_impl.h"
#include "kv_trace.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/system/sync/lock_traits.h"

namespace data_storage {

namespace sq = safe_sqlite3;

namespace {
constexpr std::int32_t kLineCursorReset = 611;
}  // namespace

KeyValueStorageEnumeratorImpl::~KeyValueStorageEnumeratorImpl() {
  // The cursor goes before the store (and its connection).
  m_cursor.reset();
}

void KeyValueStorageEnumeratorImpl::Init(KeyValueStorageImpl* store) {
  m_currentId = 0;
  m_storeReference = oxa::objptr_t<IIndexedKeyValueStorage>(store);
  m_store = store;
  m_cursor = store->Database().Prepare("SELECT rowid FROM storage");
}

oxa::result_t KeyValueStorageEnumeratorImpl::Fail() noexcept {
  return oxa::ManageException(GetTracer(), oxa::ITracer::kError, kTracePrefix);
}

oxa::result_t KeyValueStorageEnumeratorImpl::GetKey(byte_vector_t& key) {
  if (m_currentId == 0) return oxa::eInvalidState;
  try {
    oxa::sync::ScopedLock lock(m_store->Lock());
    m_store->ReadKeyById(m_currentId, key);
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageEnumeratorImpl::GetValue(byte_vector_t& value) {
  if (m_currentId == 0) return oxa::eInvalidState;
  try {
    oxa::sync::ScopedLock lock(m_store->Lock());
    m_store->ReadValueById(m_currentId, value);
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageEnumeratorImpl::GetId(row_id_t& id) {
  if (m_currentId == 0) return oxa::eInvalidState;
  id = m_currentId;
  return oxa::sOk;
}

oxa::result_t KeyValueStorageEnumeratorImpl::MoveNext() {
  try {
    oxa::sync::ScopedLock lock(m_store->Lock());
    if (m_store->Database().Step(m_cursor.get())) {
      m_currentId = sq::sqlite3_column_int64(m_cursor.get(), 0);
      return oxa::sOk;
    }
    m_currentId = 0;
    return oxa::sFalse;
  } catch (...) {
    return Fail();
  }
}

oxa::result_t KeyValueStorageEnumeratorImpl::Reset() {
  try {
    oxa::sync::ScopedLock lock(m_store->Lock());
    m_currentId = 0;
    const int rc = sq::sqlite3_reset(m_cursor.get());
    if (rc != 0) {
      m_store->Database().TraceSqliteError(rc, m_store->Database().connection());
      m_store->Database().ReportFailure(rc, kLineCursorReset);
    }
    return oxa::sOk;
  } catch (...) {
    return Fail();
  }
}

}  // namespace data_storage
