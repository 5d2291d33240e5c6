#include "oxa/rtl/exception.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "oxa/rtl/exception_handling.h"
#include "test_services.h"

namespace {

std::u16string Str(const oxa::string16_t& s) { return std::u16string(s.data(), s.size()); }

// Narrow ASCII to UTF-16 for expectations.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ExceptionTest : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(ExceptionTest, TextsOfEachClass) {
  const struct {
    std::unique_ptr<oxa::Exception> e;
    const char* what;
    std::u16string text;
  } cases[] = {
      {std::make_unique<oxa::CheckResultFailedException>("f", 1, oxa::eNotFound), "CheckResultFailedException",
       u"0x8000004c (Not found)"},
      {std::make_unique<oxa::CheckResultFailedException>("f", 1, oxa::eNotFound, u"x"), "CheckResultFailedException",
       u"x: 0x8000004c (Not found)"},
      {std::make_unique<oxa::ResultCodeException>("f", 1, oxa::eInvalidArgument), "ResultCodeException",
       u"0x80000046 (Invalid argument)"},
      {std::make_unique<oxa::SystemException>("f", 1, oxa::eAlreadyExists), "SystemException",
       u"0x80010105 (Already exists)"},
      {std::make_unique<oxa::datetime::TimeSystemError>("f", 1, oxa::eInvalidArgument, u"bad time"),
       "TimeSystemError", u"bad time: 0x80000046 (Invalid argument)"},
      {std::make_unique<oxa::InvalidArgumentException>("f", 1, 0), "InvalidArgumentException",
       u"0x00000000 (No error)"},
      {std::make_unique<oxa::InvalidResultException>("f", 1, oxa::eRequireViolation), "InvalidResultException",
       u"0x80000073 (Unknown result code)"},
      {std::make_unique<oxa::GetInterfaceException>(0x9cca5603u, "f", 110, oxa::eNoInterface),
       "GetInterfaceException", u"0x80000001 (Interface not supported): iid = 0x9cca5603"},
      {std::make_unique<oxa::CheckFailedException>("f", 1), "CheckFailedException", u""},
      {std::make_unique<oxa::CheckFailedException>("f", 1, u"cond"), "CheckFailedException", u"cond"},
      {std::make_unique<oxa::BadQueryInterfaceException>(0x0000abcdu, "f", 55), "BadQueryInterfaceException",
       u"iid = 0x0000abcd"},
      {std::make_unique<oxa::contract::RequireViolation>("f", 1, u"pre"), "RequireViolation", u"pre"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.e->what(), c.what);
    EXPECT_EQ(Str(c.e->Text()), c.text) << c.what;
    // DisplayText: name, " - ", Text, ". At ", file, "(", line, ") ".
    EXPECT_EQ(Str(c.e->DisplayText()),
              U(c.what) + u" - " + c.text + u". At f(" + U(std::to_string(c.e->Line())) + u") ");
  }
}

TEST_F(ExceptionTest, DisplayTextOfTheDocumentedExample) {
  oxa::CheckResultFailedException e("oxa/rtl/lock_traits.h", 58, oxa::eInvalidArgument);
  EXPECT_EQ(Str(e.DisplayText()),
            u"CheckResultFailedException - 0x80000046 (Invalid argument). At oxa/rtl/lock_traits.h(58) ");
  // A file name the multibyte decoder rejects.
  oxa::CheckFailedException bad("\xff\xfe", 1);
  EXPECT_THROW(bad.DisplayText(), std::bad_cast);
}

TEST_F(ExceptionTest, ThrowAndCloneKeepTheMostDerivedTypeAndTheInnerChain) {
  oxa::GetInterfaceException e(0x1234u, "g", 9, oxa::eNotFound);
  e.SetInner(oxa::CheckFailedException("h", 4, u"inner"));
  const oxa::Exception& base = e;

  std::unique_ptr<oxa::Exception> clone(base.Clone());
  auto* typed = dynamic_cast<oxa::GetInterfaceException*>(clone.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->Iid(), 0x1234u);
  EXPECT_EQ(typed->Code(), oxa::eNotFound);
  EXPECT_EQ(typed->Line(), 9);
  ASSERT_NE(typed->Inner(), nullptr);
  EXPECT_NE(typed->Inner(), e.Inner());  // deep copy
  EXPECT_EQ(Str(typed->Inner()->Text()), u"inner");

  try {
    base.Throw();
  } catch (const oxa::GetInterfaceException& thrown) {
    EXPECT_EQ(thrown.Iid(), 0x1234u);
    ASSERT_NE(thrown.Inner(), nullptr);
    EXPECT_STREQ(thrown.Inner()->what(), "CheckFailedException");
  } catch (...) {
    ADD_FAILURE() << "thrown as another type";
  }
}

// Records what the processor was asked to report.
struct RecordingProcessor {
  std::string* reported;
  void operator()(const oxa::Exception& e) const noexcept { *reported = std::string("oxa:") + e.what(); }
  void operator()(const std::exception& e) const noexcept { *reported = std::string("std:") + e.what(); }
};

struct NotAnException {};

template <class Thrower>
oxa::result_t Handle(Thrower thrower, std::string& reported) {
  try {
    thrower();
  } catch (...) {
    return oxa::detail::HandleException(RecordingProcessor{&reported});
  }
  return 12345;
}

TEST_F(ExceptionTest, HandleExceptionMapsEachKind) {
  const struct {
    std::function<void()> thrower;
    std::uint32_t code;
    std::string reported;
  } cases[] = {
      {[] { throw oxa::contract::RequireViolation("f", 1); }, 0x80000073u, "oxa:RequireViolation"},
      {[] { throw oxa::contract::InvariantViolation("f", 1); }, 0x80000074u, "oxa:InvariantViolation"},
      {[] { throw oxa::contract::EnsureViolation("f", 1); }, 0x80000075u, "oxa:EnsureViolation"},
      {[] { throw oxa::ResultCodeException("f", 1, 0); }, 0x80000040u, "oxa:ResultCodeException"},
      {[] { throw oxa::ResultCodeException("f", 1, oxa::eNotFound); }, 0x8000004cu, "oxa:ResultCodeException"},
      {[] { throw oxa::ResultCodeException("f", 1, oxa::sFalse); }, 0x00000001u, "oxa:ResultCodeException"},
      {[] { throw oxa::GetInterfaceException(1, "f", 1, oxa::eNoInterface); }, 0x80000001u,
       "oxa:GetInterfaceException"},
      {[] { throw oxa::SystemException("f", 1, oxa::eFileNotFound); }, 0x80010102u, "oxa:SystemException"},
      {[] { throw oxa::CheckFailedException("f", 1); }, 0x80000072u, "oxa:CheckFailedException"},
      {[] { throw oxa::BadQueryInterfaceException(1, "f", 1); }, 0x80000072u, "oxa:BadQueryInterfaceException"},
      {[] { throw std::bad_alloc(); }, 0x80000041u, "std:std::bad_alloc"},
      {[] { throw std::length_error("too long"); }, 0x80000041u, "std:too long"},
      {[] { throw std::runtime_error("other"); }, 0x80000072u, "std:other"},
      {[] { throw NotAnException(); }, 0x80000072u, ""},
      {[] { throw 7; }, 0x80000072u, ""},
  };
  for (const auto& c : cases) {
    std::string reported;
    EXPECT_EQ(Handle(c.thrower, reported), static_cast<oxa::result_t>(c.code)) << c.reported;
    EXPECT_EQ(reported, c.reported);
  }
  try {
    throw oxa::CheckResultFailedException("f", 1, oxa::eLocked);
  } catch (...) {
    EXPECT_EQ(oxa::ResultFromCurrentException(), oxa::eLocked);
  }
}

class ManageExceptionTest : public ExceptionTest {
 protected:
  template <class Thrower>
  oxa::result_t Manage(Thrower thrower, const char* prefix, oxa::ITracer::TraceLevel level = 300) {
    try {
      thrower();
    } catch (...) {
      return oxa::ManageException(&tracer, level, prefix);
    }
    return 12345;
  }

  oxa_test::FakeTracer tracer;
};

TEST_F(ManageExceptionTest, TracesThePrefixAndTheExceptionAtTheLevel) {
  EXPECT_EQ(Manage([] { throw oxa::CheckResultFailedException("file.cpp", 58, oxa::eInvalidArgument); }, "Open: "),
            oxa::eInvalidArgument);
  EXPECT_EQ(Manage([] { throw std::length_error("vector::append"); }, "Grow: ", 500), oxa::eOutOfMemory);
  EXPECT_EQ(Manage([] { throw oxa::CheckFailedException("c.cpp", 2); }, nullptr), oxa::eUnknownException);
  EXPECT_EQ(Manage([] { throw 1; }, "never: "), oxa::eUnknownException);

  auto lines = tracer.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Open: CheckResultFailedException - 0x80000046 (Invalid argument). At file.cpp(58) ");
  EXPECT_EQ(lines[1], "Grow: vector::append");
  EXPECT_EQ(lines[2], "CheckFailedException - . At c.cpp(2) ");
  EXPECT_EQ(tracer.levels, (std::vector<oxa::ITracer::TraceLevel>{300, 500, 300}));
}

TEST_F(ManageExceptionTest, InnerExceptionsAreJoinedAndUnconvertibleTextsReplaced) {
  EXPECT_EQ(Manage(
                [] {
                  oxa::ResultCodeException e("a", 1, oxa::eNotFound);
                  oxa::CheckFailedException middle("b", 2, u"mid");
                  middle.SetInner(oxa::CheckFailedException("\xff", 3));
                  e.SetInner(middle);
                  throw e;
                },
                "p: "),
            oxa::eNotFound);
  auto lines = tracer.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "p: ResultCodeException - 0x8000004c (Not found). At a(1) ;CheckFailedException - mid. At b(2) ;"
            "<Exception display text conversion error>");
}

TEST_F(ManageExceptionTest, RefusedLevelOrMissingTracerWritesNothing) {
  tracer.maxLevel = 200;
  EXPECT_EQ(Manage([] { throw oxa::SystemException("f", 1, oxa::eMediaError); }, "x"), oxa::eMediaError);
  EXPECT_TRUE(tracer.Lines().empty());

  try {
    throw std::bad_alloc();
  } catch (...) {
    EXPECT_EQ(oxa::ManageException(static_cast<oxa::ITracer*>(nullptr), 300, "x"), oxa::eOutOfMemory);
  }

  // Through a locator: with its tracer at level 300, without one silently.
  tracer.maxLevel = 1000;
  oxa_test::FakeLocator locator;
  try {
    throw oxa::ResultCodeException("f", 1, oxa::eLocked);
  } catch (...) {
    EXPECT_EQ(oxa::ManageException(&locator, "none: "), oxa::eLocked);
  }
  EXPECT_TRUE(tracer.Lines().empty());
  locator.Add(oxa::iid_of<oxa::ITracer>, &tracer);
  try {
    throw std::runtime_error("boom");
  } catch (...) {
    EXPECT_EQ(oxa::ManageException(&locator, "some: "), oxa::eUnknownException);
  }
  EXPECT_EQ(tracer.Lines(), std::vector<std::string>{"some: boom"});
  EXPECT_EQ(tracer.levels.back(), 300u);
  EXPECT_EQ(tracer.refs, 1u);
}

}  // namespace
