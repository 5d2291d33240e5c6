#include "xml_storage_factory.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>
#include <fcntl.h>

#include "file_io.h"
#include "oxa/posix/file.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/result_code_text.h"
#include "oxa/rtl/text_conversion.h"
#include "xml_storage.h"
#include "xml_value_text.h"

namespace oxa::services {
namespace {

constexpr const char* kFile = "oxa/source/serialization/source/xml_storage_factory";
constexpr const char* kDefaultRootName = "root";
// Access of the file open for reading (read, with a bit the open ignores).
constexpr std::uint32_t kReadAccess = 0x10001u;
// Zero bytes behind a text that the parser reads (a UTF-8 sequence is at most 4 bytes).
constexpr std::size_t kParserPadding = 4;

[[noreturn]] void CheckFailed(std::int32_t line) { throw CheckFailedException(kFile, line); }

bool IsReadOnly(std::uint32_t flags) noexcept { return (flags & kXmlStorageReadOnlyMask) != 0; }

// A document holding only an empty root element named rootName (already mapped).
std::unique_ptr<TiXmlDocument> NewDocument(const std::string& rootName) {
  auto document = std::make_unique<TiXmlDocument>();
  document->LinkEndChild(new TiXmlElement(rootName.c_str()));
  return document;
}

// Parses zero-terminated UTF-8 text. A parser error or a document without a root element
// gives 0x80000059 (error filled when given).
result_t ParseDocument(const char* text, std::unique_ptr<TiXmlDocument>& document, XmlParseError* error) {
  std::uint32_t line = 0, column = 0;
  if (!xml::NestingWithin(text, xml::kMaxElementDepth, &line, &column)) {
    if (error) {
      error->description = xml::kTooDeepText;
      error->line = line;
      error->column = column;
      error->kind = xml::ParseErrorKind(TiXmlBase::TIXML_ERROR);
    }
    return eMediaError;
  }
  // The parser steps over a multibyte sequence by the length its lead byte announces,
  // also when the text ends inside it, and so reads up to three bytes past the zero.
  // It parses a private copy with zero bytes enough behind the text.
  std::string padded(text);
  padded.append(kParserPadding, '\0');
  auto parsed = std::make_unique<TiXmlDocument>();
  parsed->Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (parsed->Error()) {
    if (error) {
      string16_t description;
      const char* desc = parsed->ErrorDesc();
      oxa::detail::ConvertToContainer<text::Utf8CharConverter, text::Utf16CharConverter>::Do(
          types::range_t<const char*>(desc, desc + std::strlen(desc)), description, 0);
      error->description = std::move(description);
      error->line = static_cast<std::uint32_t>(parsed->ErrorRow());
      error->column = static_cast<std::uint32_t>(parsed->ErrorCol());
      error->kind = xml::ParseErrorKind(parsed->ErrorId());
    }
    return eMediaError;
  }
  if (!parsed->RootElement()) return eMediaError;
  document = std::move(parsed);
  return sOk;
}

// Reads the whole content of io into content (zero-terminated). An empty IO is a failed
// check; a failing read is recorded in error and thrown with its code.
void ReadWholeIO(IIO* io, std::vector<char>& content, XmlParseError* error) {
  std::uint64_t size = 0;
  const result_t r = io->GetSize(&size);
  if (Failed(r)) throw CheckResultFailedException(kFile, __LINE__, r);
  if (size == 0) CheckFailed(__LINE__);
  if (size >= 0xffffffffu) throw ResultCodeException(kFile, __LINE__, eInvalidSize);
  content.assign(static_cast<std::size_t>(size) + 1, '\0');
  std::uint32_t read = 0;
  const result_t rr = io->Read(content.data(), static_cast<std::uint32_t>(size), &read);
  if (Failed(rr)) {
    if (error) {
      string16_t description(u"Can't read from IO object. Error code: ");
      description.append(oxa::detail::GetResultCodeText(rr));
      error->description = std::move(description);
    }
    throw CheckResultFailedException(kFile, __LINE__, rr, u"Can't read XML document from IO object");
  }
  if (read != size) CheckFailed(__LINE__);
  content[static_cast<std::size_t>(size)] = '\0';
}

// Opening from an IO object: an empty one is a new document (writable) or refused
// (read-only); otherwise its content is parsed.
result_t OpenFromIO(IServiceLocator* locator, IIO* io, std::uint32_t flags, XmlStorage::Target target,
                    IStorage** out) {
  std::uint64_t size = 0;
  result_t r = io->GetSize(&size);
  if (Failed(r)) return r;
  const bool readOnly = IsReadOnly(flags);
  if (size == 0) {
    if (readOnly) return eFail;
    return XmlStorage::CreateRoot(locator, NewDocument(kDefaultRootName), false, std::move(target), true, out);
  }
  std::vector<char> content;
  ReadWholeIO(io, content, nullptr);
  std::unique_ptr<TiXmlDocument> document;
  r = ParseDocument(content.data(), document, nullptr);
  if (Failed(r)) return r;
  return XmlStorage::CreateRoot(locator, std::move(document), readOnly, std::move(target), false, out);
}

}  // namespace

namespace xml {

std::uint32_t ParseErrorKind(int id) noexcept {
  static constexpr std::uint32_t kKinds[] = {0, 1, 1, 1, 3, 4, 5, 6, 7, 8, 1, 9, 2, 11, 1, 10, 1};
  if (id < 0 || id >= static_cast<int>(std::size(kKinds))) return 1;
  return kKinds[id];
}

bool NestingWithin(const char* text, std::uint32_t limit, std::uint32_t* line, std::uint32_t* column) noexcept {
  std::uint32_t depth = 0;
  std::uint32_t row = 1;
  const char* rowStart = text;
  // Moves p to just past the first occurrence of end (or to the end of the text),
  // counting the lines passed.
  auto skipPast = [&](const char*& p, const char* end) {
    const std::size_t n = std::strlen(end);
    while (*p && std::strncmp(p, end, n) != 0) {
      if (*p == '\n') {
        ++row;
        rowStart = p + 1;
      }
      ++p;
    }
    if (*p) p += n;
  };
  const char* p = text;
  while (*p) {
    if (*p == '\n') {
      ++row;
      rowStart = p + 1;
      ++p;
      continue;
    }
    if (*p != '<') {
      ++p;
      continue;
    }
    if (std::strncmp(p, "<!--", 4) == 0) {
      skipPast(p, "-->");
    } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      skipPast(p, "]]>");
    } else if (p[1] == '?' || p[1] == '!') {
      skipPast(p, ">");
    } else if (p[1] == '/') {
      if (depth > 0) --depth;
      skipPast(p, ">");
    } else {
      const char* tag = p;
      const std::uint32_t tagRow = row;
      const char* tagRowStart = rowStart;
      // The tag runs to the first '>' outside quotes.
      char quote = 0;
      char last = 0;
      ++p;
      while (*p && (quote || *p != '>')) {
        if (*p == '\n') {
          ++row;
          rowStart = p + 1;
        }
        if (quote) {
          if (*p == quote) quote = 0;
        } else if (*p == '"' || *p == '\'') {
          quote = *p;
        }
        if (!std::isspace(static_cast<unsigned char>(*p))) last = *p;
        ++p;
      }
      if (*p) ++p;
      if (last != '/' && ++depth > limit) {
        *line = tagRow;
        *column = static_cast<std::uint32_t>(tag - tagRowStart) + 1;
        return false;
      }
    }
  }
  return true;
}

}  // namespace xml

result_t XmlStorageFactory::CreateXmlStorageFromCStr(const char* text, IStorage** out) {
  try {
    if (!text || !out) CheckFailed(__LINE__);
    std::unique_ptr<TiXmlDocument> document;
    const result_t r = ParseDocument(text, document, nullptr);
    if (Failed(r)) return r;
    return XmlStorage::CreateRoot(GetServiceLocator(), std::move(document), true, {}, false, out);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorageFactory::CreateXmlStorageFromFile(const string16_t* path, std::uint32_t flags, IStorage** out) {
  try {
    if (!path || !out) CheckFailed(__LINE__);
    XmlStorage::Target target;
    target.hasPath = true;
    target.path = *path;
    posix::File file;
    const result_t opened = file.Open(*path, kReadAccess, posix::File::kOpenExisting);
    if (opened == eFileNotFound) {
      // A missing file is an empty source.
      if (IsReadOnly(flags)) return eFail;
      return XmlStorage::CreateRoot(GetServiceLocator(), NewDocument(kDefaultRootName), false, std::move(target),
                                    true, out);
    }
    if (Failed(opened)) return opened;
    const int fd = ::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return posix::ResultFromErrno(errno);
    objptr_t<IIO> io;
    const result_t r = oxa::detail::FileIO::Create(fd, io.receive_typed());
    if (Failed(r)) return r;
    return OpenFromIO(GetServiceLocator(), io.get(), flags, std::move(target), out);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorageFactory::CreateXmlStorageFromIOObject(IIO* io, std::uint32_t flags, IStorage** out) {
  try {
    if (!io || !out) CheckFailed(__LINE__);
    XmlStorage::Target target;
    target.io = objptr_t<IIO>(io);
    return OpenFromIO(GetServiceLocator(), io, flags, std::move(target), out);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorageFactory::CreateXmlStorageFromString(string16_t* text, std::uint32_t flags, IStorage** out) {
  try {
    if (!text || !out) CheckFailed(__LINE__);
    XmlStorage::Target target;
    target.string = text;
    const bool readOnly = IsReadOnly(flags);
    if (text->empty()) {
      if (readOnly) return eFail;
      return XmlStorage::CreateRoot(GetServiceLocator(), NewDocument(kDefaultRootName), false, std::move(target),
                                    true, out);
    }
    std::string utf8;
    result_t r = oxa::detail::ConvertToContainer<text::Utf16CharConverter, text::Utf8CharConverter>::Do(
        types::range_t<const char16_t*>(text->data(), text->data() + text->size()), utf8, 0);
    if (Failed(r)) return r;
    std::unique_ptr<TiXmlDocument> document;
    r = ParseDocument(utf8.c_str(), document, nullptr);
    if (Failed(r)) return r;
    return XmlStorage::CreateRoot(GetServiceLocator(), std::move(document), readOnly, std::move(target), false, out);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorageFactory2::CreateXmlStorageForIO(IIO* io, const char** rootName, IStorage** out) {
  try {
    if (!io || !rootName || !*rootName || !**rootName || !out) CheckFailed(__LINE__);
    XmlStorage::Target target;
    target.io = objptr_t<IIO>(io);
    return XmlStorage::CreateRoot(GetServiceLocator(), NewDocument(xml::MapName(*rootName)), false,
                                  std::move(target), true, out);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

result_t XmlStorageFactory2::CreateXmlStorageFromIO(IIO* io, std::uint32_t flags, IStorage** out) {
  return CreateXmlStorageFromIO(io, flags, out, nullptr);
}

result_t XmlStorageFactory2::CreateXmlStorageFromIO(IIO* io, std::uint32_t flags, IStorage** out,
                                                    XmlParseError* error) {
  try {
    if (!io || !out) CheckFailed(__LINE__);
    std::vector<char> content;
    ReadWholeIO(io, content, error);
    std::unique_ptr<TiXmlDocument> document;
    const result_t r = ParseDocument(content.data(), document, error);
    if (Failed(r)) return r;
    XmlStorage::Target target;
    target.io = objptr_t<IIO>(io);
    return XmlStorage::CreateRoot(GetServiceLocator(), std::move(document), IsReadOnly(flags), std::move(target),
                                  false, out);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

}  // namespace oxa::services
