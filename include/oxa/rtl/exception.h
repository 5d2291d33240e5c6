// The exception family of the framework.
//
// Inside a component failures travel as exceptions; at an interface boundary they become
// result codes (see exception_handling.h). Every exception records the source file and
// line of its throw site, an optional UTF-16 text and an optional inner exception.
//
// Virtual operations: what (the narrow class name), Text (the UTF-16 message of the
// class), Throw (throws a copy as the most-derived type) and Clone (a heap copy of the
// most-derived type). ExceptionBase<T, Base> supplies what, Throw and Clone for T.
#pragma once

#include <cstdint>
#include <exception>

#include "oxa/rtl/iobject.h"
#include "oxa/rtl/result_codes.h"
#include "oxa/rtl/string.h"

namespace oxa {

class Exception : public std::exception {
 public:
  // file must refer to static text: it is not copied.
  Exception(const char* file, std::int32_t line) noexcept : m_file(file), m_line(line) {}
  Exception(const char* file, std::int32_t line, const string16_t& text)
      : m_file(file), m_line(line), m_text(text) {}
  Exception(const char* file, std::int32_t line, const char16_t* text)
      : m_file(file), m_line(line), m_text(text) {}
  Exception(const Exception& other);
  Exception& operator=(const Exception& other);
  ~Exception() override;

  const char* what() const noexcept override;
  // The message of the class: here a copy of the stored text.
  virtual string16_t Text() const;
  [[noreturn]] virtual void Throw() const;
  virtual Exception* Clone() const;

  // The class name, " - ", Text(), ". At ", the file, "(", the line, ") ".
  // A class or file name that the multibyte decoder rejects throws std::bad_cast.
  string16_t DisplayText() const;

  const char* File() const noexcept { return m_file; }
  std::int32_t Line() const noexcept { return m_line; }
  const string16_t& StoredText() const noexcept { return m_text; }
  const Exception* Inner() const noexcept { return m_inner; }
  // Keeps a clone of inner (replacing any earlier one).
  void SetInner(const Exception& inner);

 private:
  const char* m_file;
  std::int32_t m_line;
  string16_t m_text;
  Exception* m_inner = nullptr;
};

template <class T, class Base>
class ExceptionBase : public Base {
 public:
  using Base::Base;

  const char* what() const noexcept override { return T::kClassName; }
  [[noreturn]] void Throw() const override { throw static_cast<const T&>(*this); }
  Exception* Clone() const override { return new T(static_cast<const T&>(*this)); }
};

// A failure with a result code.
class ResultCodeException : public ExceptionBase<ResultCodeException, Exception> {
 public:
  static constexpr const char* kClassName = "ResultCodeException";

  ResultCodeException(const char* file, std::int32_t line, result_t code)
      : ExceptionBase(file, line), m_code(code) {}
  ResultCodeException(const char* file, std::int32_t line, result_t code, const string16_t& text)
      : ExceptionBase(file, line, text), m_code(code) {}
  ResultCodeException(const char* file, std::int32_t line, result_t code, const char16_t* text)
      : ExceptionBase(file, line, text), m_code(code) {}

  // The stored text, ": " when it is not empty, then "0x" and the code as 8 hexadecimal
  // digits, then the code's text in parentheses.
  string16_t Text() const override;
  result_t Code() const noexcept { return m_code; }

 private:
  result_t m_code;
};

// A failed result check.
class CheckResultFailedException : public ExceptionBase<CheckResultFailedException, ResultCodeException> {
 public:
  static constexpr const char* kClassName = "CheckResultFailedException";
  using ExceptionBase::ExceptionBase;
};

// A service lookup that failed.
class GetInterfaceException : public ExceptionBase<GetInterfaceException, ResultCodeException> {
 public:
  static constexpr const char* kClassName = "GetInterfaceException";

  GetInterfaceException(iid_t iid, const char* file, std::int32_t line, result_t code)
      : ExceptionBase(file, line, code), m_iid(iid) {}

  // The result-code text, then ": iid = 0x" and the id as 8 hexadecimal digits.
  string16_t Text() const override;
  iid_t Iid() const noexcept { return m_iid; }

 private:
  iid_t m_iid;
};

// A failed platform call; the code is the mapped errno.
class SystemException : public ExceptionBase<SystemException, ResultCodeException> {
 public:
  static constexpr const char* kClassName = "SystemException";
  using ExceptionBase::ExceptionBase;
};

class InvalidArgumentException : public ExceptionBase<InvalidArgumentException, ResultCodeException> {
 public:
  static constexpr const char* kClassName = "InvalidArgumentException";
  using ExceptionBase::ExceptionBase;
};

class InvalidResultException : public ExceptionBase<InvalidResultException, ResultCodeException> {
 public:
  static constexpr const char* kClassName = "InvalidResultException";
  using ExceptionBase::ExceptionBase;
};

// A failed condition check.
class CheckFailedException : public ExceptionBase<CheckFailedException, Exception> {
 public:
  static constexpr const char* kClassName = "CheckFailedException";
  using ExceptionBase::ExceptionBase;
};

// An object that does not answer an interface id.
class BadQueryInterfaceException : public ExceptionBase<BadQueryInterfaceException, Exception> {
 public:
  static constexpr const char* kClassName = "BadQueryInterfaceException";

  BadQueryInterfaceException(iid_t iid, const char* file, std::int32_t line)
      : ExceptionBase(file, line), m_iid(iid) {}

  // The stored text, ": " when it is not empty, then "iid = 0x" and the id.
  string16_t Text() const override;
  iid_t Iid() const noexcept { return m_iid; }

 private:
  iid_t m_iid;
};

namespace datetime {
class TimeSystemError : public ExceptionBase<TimeSystemError, SystemException> {
 public:
  static constexpr const char* kClassName = "TimeSystemError";
  using ExceptionBase::ExceptionBase;
};
}  // namespace datetime

namespace contract {
// Base of the contract violations.
class Exception : public ExceptionBase<Exception, oxa::Exception> {
 public:
  static constexpr const char* kClassName = "contract::Exception";
  using ExceptionBase::ExceptionBase;
};

class RequireViolation : public ExceptionBase<RequireViolation, contract::Exception> {
 public:
  static constexpr const char* kClassName = "RequireViolation";
  using ExceptionBase::ExceptionBase;
};

class InvariantViolation : public ExceptionBase<InvariantViolation, contract::Exception> {
 public:
  static constexpr const char* kClassName = "InvariantViolation";
  using ExceptionBase::ExceptionBase;
};

class EnsureViolation : public ExceptionBase<EnsureViolation, contract::Exception> {
 public:
  static constexpr const char* kClassName = "EnsureViolation";
  using ExceptionBase::ExceptionBase;
};
}  // namespace contract

}  // namespace oxa
