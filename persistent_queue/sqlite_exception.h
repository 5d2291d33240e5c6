// The exception of every SQLite failure of the persistent queue. Its result code is always
// 0x8000004b; it carries SQLite's result code and error text, and, when SQLite reported
// one, the errno of the failed system call (for instance of a file that cannot be opened).
#pragma once

#include <cstdint>
#include <string>

#include "oxa/rtl/exception.h"

namespace persistent_queue {

class SqliteException : public oxa::ResultCodeException {
 public:
  SqliteException(const char* file, std::int32_t line, int sqliteCode, const char16_t* text,
                  std::string sqliteMessage, int systemErrno = 0);

  const char* what() const noexcept override { return "SqliteException"; }
  // The framework text, ": " when it is not empty, "SQLite error: ", the code, " (", the
  // SQLite text and ")".
  oxa::string16_t Text() const override;

  int SqliteCode() const noexcept { return m_sqliteCode; }
  const std::string& SqliteMessage() const noexcept { return m_sqliteMessage; }
  int SystemErrno() const noexcept { return m_systemErrno; }
  // True for SQLITE_CORRUPT and SQLITE_NOTADB: the file's contents are damaged.
  bool IsDamage() const noexcept;

 private:
  std::int32_t m_sqliteCode;
  std::string m_sqliteMessage;
  int m_systemErrno;
};

}  // namespace persistent_queue
