#include "oxa/rtl/exception.h"

#include <cstdio>
#include <typeinfo>

#include "oxa/rtl/result_code_text.h"
#include "oxa/rtl/text_conversion.h"

namespace oxa {

namespace {

void AppendAscii(string16_t& target, const char* text) {
  for (; *text; ++text) target.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

// "0x" and 8 lower-case, zero-filled hexadecimal digits.
void AppendHex8(string16_t& target, std::uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%08x", value);
  AppendAscii(target, digits);
}

// Appends the UTF-16 form of a narrow text in the current multibyte encoding (null counts
// as empty); a text that does not decode throws std::bad_cast.
void AppendMultibyteOrThrow(string16_t& target, const char* text) {
  if (!text) return;
  const types::range_t<const char*> source(text, text + std::char_traits<char>::length(text));
  if (Failed(detail::ConvertToContainer<text::MbCharConverter, text::Utf16CharConverter>::Do(source, target,
                                                                                              target.size())))
    throw std::bad_cast();
}

}  // namespace

Exception::Exception(const Exception& other)
    : std::exception(other),
      m_file(other.m_file),
      m_line(other.m_line),
      m_text(other.m_text),
      m_inner(other.m_inner ? other.m_inner->Clone() : nullptr) {}

Exception& Exception::operator=(const Exception& other) {
  if (this != &other) {
    Exception* inner = other.m_inner ? other.m_inner->Clone() : nullptr;
    m_text = other.m_text;
    delete m_inner;
    m_inner = inner;
    m_file = other.m_file;
    m_line = other.m_line;
  }
  return *this;
}

Exception::~Exception() { delete m_inner; }

const char* Exception::what() const noexcept { return "Exception"; }

string16_t Exception::Text() const { return m_text; }

void Exception::Throw() const { throw *this; }

Exception* Exception::Clone() const { return new Exception(*this); }

void Exception::SetInner(const Exception& inner) {
  Exception* clone = inner.Clone();
  delete m_inner;
  m_inner = clone;
}

string16_t Exception::DisplayText() const {
  string16_t result;
  AppendMultibyteOrThrow(result, what());
  result.append(u" - ");
  result.append(Text());
  result.append(u". At ");
  AppendMultibyteOrThrow(result, m_file);
  result.push_back(u'(');
  char line[16];
  std::snprintf(line, sizeof line, "%d", static_cast<int>(m_line));
  AppendAscii(result, line);
  result.append(u") ");
  return result;
}

string16_t ResultCodeException::Text() const {
  string16_t result = StoredText();
  if (!result.empty()) result.append(u": ");
  AppendHex8(result, static_cast<std::uint32_t>(m_code));
  result.append(u" (");
  result.append(detail::GetResultCodeText(m_code));
  result.push_back(u')');
  return result;
}

string16_t GetInterfaceException::Text() const {
  string16_t result = ResultCodeException::Text();
  result.append(u": iid = ");
  AppendHex8(result, m_iid);
  return result;
}

string16_t BadQueryInterfaceException::Text() const {
  string16_t result = StoredText();
  if (!result.empty()) result.append(u": ");
  result.append(u"iid = ");
  AppendHex8(result, m_iid);
  return result;
}

}  // namespace oxa
