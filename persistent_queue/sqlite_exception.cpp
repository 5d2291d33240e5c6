#include "persistent_queue/sqlite_exception.h"

#include <sqlite3.h>

#include <string>

#include "oxa/rtl/text_conversion.h"

namespace persistent_queue {

SqliteException::SqliteException(const char* file, std::int32_t line, int sqliteCode, const char16_t* text,
                                 std::string sqliteMessage, int systemErrno)
    : oxa::ResultCodeException(file, line, oxa::eFail, text),
      m_sqliteCode(sqliteCode),
      m_sqliteMessage(std::move(sqliteMessage)),
      m_systemErrno(systemErrno) {}

oxa::string16_t SqliteException::Text() const {
  oxa::string16_t out = StoredText();
  if (!out.empty()) out.append(u": ");
  const std::string tail = "SQLite error: " + std::to_string(m_sqliteCode) + " (";
  for (char c : tail) out.push_back(static_cast<char16_t>(c));
  oxa::string16_t message;
  if (oxa::Succeeded(oxa::detail::ConvertToContainer<oxa::text::Utf8CharConverter, oxa::text::Utf16CharConverter>::Do(
          oxa::types::range_t<const char*>(m_sqliteMessage.data(), m_sqliteMessage.data() + m_sqliteMessage.size()),
          message, 0)))
    out.append(message);
  out.append(u")");
  return out;
}

bool SqliteException::IsDamage() const noexcept {
  const int primary = m_sqliteCode & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace persistent_queue
