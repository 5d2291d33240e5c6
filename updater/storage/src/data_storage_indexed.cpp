#include "updater/storage/src/data_storage_indexed.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "oxa/ibinary_serializer.h"
#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/object.h"
#include "updater/storage/src/storage_trace.h"
#include "updater/storage/src/updstream.h"
#include "wyr_tools/dodoror.h"
#include "wyr_tools/storage_result_codes.h"

OXA_SER_DEFINE(updater::HashInfo, "updater.HashInfo", OXA_SER_FIELD(md5), OXA_SER_FIELD(pavrel));
OXA_SER_DEFINE(storage::IndexFileInfo, "storage.IndexFileInfo", OXA_SER_FIELD(deleted),
               OXA_SER_FIELD_CODE(name, oxa::sertype::kString16), OXA_SER_FIELD_CODE(size, oxa::sertype::kInt64),
               OXA_SER_FIELD(hash), OXA_SER_FIELD_CODE(format, oxa::sertype::kByte));
OXA_SER_DEFINE(storage::IndexDirectoryInfo, "storage.IndexDirectoryInfo", OXA_SER_FIELD(deleted),
               OXA_SER_FIELD_CODE(name, oxa::sertype::kString16), OXA_SER_FIELD(directories), OXA_SER_FIELD(files));

namespace storage {

namespace {

constexpr const char* kSourceFile = "updater/storage/src/data_storage_indexed";
constexpr const char* kTraceFile = "data_storage_indexed";
constexpr std::uint32_t kCopyBufferSize = 65536;

// Throws the negative result r with text.
void ThrowIfFailed(oxa::result_t r, int line, const char16_t* text) {
  if (r < 0) throw oxa::SystemException(kSourceFile, line, r, text);
}

// Throws every result but 0 with text. A positive result is carried as 0x8000004b: a
// positive code would reach the caller as success over a half-read index.
void ThrowIfError(oxa::result_t r, int line, const char16_t* text) {
  if (r != 0) throw oxa::SystemException(kSourceFile, line, r > 0 ? oxa::eFail : r, text);
}

[[noreturn]] void ThrowCorrupted(int line, const char16_t* text) {
  throw oxa::SystemException(kSourceFile, line, eDataCorrupted, text);
}

oxa::objptr_t<oxa::IBinarySerializer> Serializer(oxa::IServiceLocator* locator) {
  oxa::objptr_t<oxa::IBinarySerializer> serializer;
  const oxa::result_t r =
      locator ? locator->GetInterface(oxa::iid_of<oxa::IBinarySerializer>, 0, serializer.receive()) : oxa::eInvalidArgument;
  ThrowIfFailed(r, __LINE__, u"IBinarySerializer not available");
  if (!serializer) ThrowIfFailed(oxa::eNoInterface, __LINE__, u"IBinarySerializer not available");
  return serializer;
}

// Reads until size bytes are in or the IO reports its end (an IO may return fewer bytes
// than asked without being at its end); the count read.
std::uint32_t ReadUpTo(oxa::IIO* io, std::uint8_t* buffer, std::uint32_t size, int line, const char16_t* text) {
  std::uint32_t total = 0;
  while (total < size) {
    std::uint32_t read = 0;
    ThrowIfFailed(io->Read(buffer + total, size - total, &read), line, text);
    if (read == 0 || read > size - total) break;
    total += read;
  }
  return total;
}

// Writes all size bytes; an IO that takes fewer bytes than given is asked again for the
// rest, and one that takes none fails with text instead of losing the rest silently.
void WriteAll(oxa::IIO* io, const std::uint8_t* data, std::uint32_t size, int line, const char16_t* text) {
  std::uint32_t total = 0;
  while (total < size) {
    std::uint32_t written = 0;
    ThrowIfFailed(io->Write(data + total, size - total, &written), line, text);
    if (written == 0 || written > size - total) ThrowIfFailed(oxa::eFail, line, text);
    total += written;
  }
}

// Copies the source's size bytes into the destination through one buffer.
void CopyIO(oxa::IIO* source, oxa::IIO* destination, std::uint64_t size) {
  ThrowIfFailed(destination->SetSize(size), __LINE__, u"Set size for destination file failed");
  ThrowIfFailed(destination->Seek(oxa::IIO::kSeekBegin, 0, nullptr), __LINE__, u"Seek to begin for destination file failed");
  ThrowIfFailed(source->Seek(oxa::IIO::kSeekBegin, 0, nullptr), __LINE__, u"Seek to begin for original file failed");
  ByteVector buffer;
  buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(size, 1), kCopyBufferSize)));
  for (;;) {
    std::uint32_t read = 0;
    ThrowIfFailed(source->Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &read), __LINE__,
                  u"Error reading original file");
    if (read == 0) break;
    if (read > buffer.size()) ThrowIfFailed(oxa::eUnexpected, __LINE__, u"Error reading original file");
    WriteAll(destination, buffer.data(), read, __LINE__, u"Error writing destination file");
  }
  ThrowIfFailed(destination->Flush(), __LINE__, u"Can't flush destination file");
}

oxa::string16_t RootedName(const char16_t* begin, const char16_t* end) {
  oxa::string16_t path(u"/");
  path.append(begin, static_cast<oxa::string16_t::size_type>(end - begin));
  return path;
}

bool SameName(const oxa::string16_t& a, const oxa::string16_t& b) noexcept {
  return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
}

}  // namespace

std::uint32_t IndexFingerprint(const std::uint8_t* data, std::size_t size) noexcept {
  // zlib inverts the register before and after; undoing both gives the plain CRC from 0.
  if (size == 0) return 0;
  return ~static_cast<std::uint32_t>(crc32_z(0xFFFFFFFFul, data, size));
}

IndexedDataStorageImpl::~IndexedDataStorageImpl() {
  Trace(GetTracer(), oxa::ITracer::kInfo, STRG_TRACE_TAG(kTraceFile), "IndexedDataStorageImpl::FinalRelease, this: ",
        static_cast<const void*>(this));
}

oxa::result_t IndexedDataStorageImpl::Init(storage::IDataStorage* owned, std::uint16_t mode) {
  try {
    Trace(GetTracer(), oxa::ITracer::kInfo, STRG_TRACE_TAG(kTraceFile), "IndexedDataStorageImpl::Init, this: ",
          static_cast<const void*>(this), ", owned storage:", static_cast<const void*>(owned));
    if (!owned) return oxa::eInvalidArgument;
    m_owned = oxa::objptr_t<storage::IDataStorage>(owned);
    // A storage initialised again starts over: no writer of an earlier index stays open.
    m_indexWriter = oxa::objptr_t<oxa::IIO>();
    m_root = IndexDirectoryInfo{};
    m_fingerprint = 0;
    if (mode == kModeWrite) {
      oxa::objptr_t<oxa::IIO> writer;
      ThrowIfFailed(m_owned->Open(u"/index.bin", IDataStorage::kOpenWrite, writer.receive_typed()), __LINE__,
                    u"Error in opening index file for writing");
      if (!writer) ThrowIfFailed(oxa::eUnexpected, __LINE__, u"Error in opening index file for writing");
      m_indexWriter = writer;
    } else {
      ReadIndex();
    }
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "strg\tIndexedDataStorageImpl::Init() ");
  }
}

void IndexedDataStorageImpl::ReadIndex() {
  oxa::objptr_t<oxa::IBinarySerializer> serializer = Serializer(GetServiceLocator());

  oxa::objptr_t<oxa::IIO> io;
  const oxa::result_t opened = m_owned->Open(u"/index.bin", IDataStorage::kOpenRead, io.receive_typed());
  if (opened == oxa::eNotFound) ThrowCorrupted(__LINE__, u"index.bin not found");
  ThrowIfFailed(opened, __LINE__, u"Error in opening index file for readign");
  if (!io) ThrowCorrupted(__LINE__, u"index.bin not found");

  std::uint64_t size = 0;
  ThrowIfFailed(io->GetSize(&size), __LINE__, u"GetSize for indexed file failed");
  if (size == 0) return;
  // An index that 32 bits cannot count is no index this system wrote.
  if (size > UINT32_MAX) ThrowCorrupted(__LINE__, u"Index file reading failed");

  ByteVector buffer(GetAllocator());
  buffer.resize(static_cast<std::size_t>(size));
  const std::uint32_t want = static_cast<std::uint32_t>(size);
  // A file that ends before its announced size is damaged; parsing a partly filled
  // buffer would read bytes that were never in the file.
  if (ReadUpTo(io.get(), buffer.data(), want, __LINE__, u"Index file reading failed") != want)
    ThrowCorrupted(__LINE__, u"Index file reading failed");

  std::uint32_t recordSize = want;
  bool footed = false;
  if (want > kIndexFooterSize &&
      std::memcmp(buffer.data() + want - kIndexFooterSize, kIndexFooterMark, sizeof kIndexFooterMark) == 0) {
    recordSize = want - static_cast<std::uint32_t>(kIndexFooterSize);
    const std::uint8_t* stored = buffer.data() + recordSize + sizeof kIndexFooterMark;
    const std::uint32_t fingerprint = static_cast<std::uint32_t>(stored[0]) | static_cast<std::uint32_t>(stored[1]) << 8 |
                                      static_cast<std::uint32_t>(stored[2]) << 16 |
                                      static_cast<std::uint32_t>(stored[3]) << 24;
    if (IndexFingerprint(buffer.data(), recordSize) != fingerprint)
      ThrowCorrupted(__LINE__, u"Index corruption detected by magic");
    m_fingerprint = fingerprint;
    footed = true;
  }

  IndexDirectoryInfo root;
  void* target = &root;
  const oxa::result_t r =
      serializer->Deserialize(buffer.data(), recordSize, &target, oxa::GetSerDescriptor<IndexDirectoryInfo>());
  if (r == oxa::eNotMatched || r == oxa::eOutOfSpace) ThrowCorrupted(__LINE__, u"Index corruption detected by serializer");
  ThrowIfError(r, __LINE__, u"Error while deserializing index");

  if (!footed) {
    for (const IndexFileInfo& file : root.files)
      if (file.format != kIndexFormatUnknown) ThrowCorrupted(__LINE__, u"Index footer corruption detected");
  }
  m_root = std::move(root);
  if (!footed) m_fingerprint = 0;
}

oxa::result_t IndexedDataStorageImpl::PutFile(const oxa::string16_t& name, const updater::HashInfo& hash,
                                              oxa::IIO* source) {
  try {
    if (!m_indexWriter) return oxa::eAccessDenied;
    if (!source) return oxa::eInvalidArgument;
    std::uint64_t size = 0;
    ThrowIfFailed(source->GetSize(&size), __LINE__, u"Get size of original failed");

    UpdsHeaderInfo header;
    const bool upds = ReadUpdsHeader(source, header, GetTracer());
    source->Seek(oxa::IIO::kSeekBegin, 0, nullptr);

    oxa::objptr_t<oxa::IIO> destination;
    ThrowIfFailed(m_owned->Open(RootedName(name.data(), name.data() + name.size()), IDataStorage::kOpenWrite,
                                destination.receive_typed()),
                  __LINE__, u"Open destination failed");
    if (!destination) ThrowIfFailed(oxa::eUnexpected, __LINE__, u"Open destination failed");
    CopyIO(source, destination.get(), size);

    IndexFileInfo entry;
    entry.name = name;
    entry.size = upds ? header.size : size;
    entry.hash = hash;
    entry.deleted = false;
    entry.format = upds ? kIndexFormatUpds : kIndexFormatPlain;
    m_root.files.push_back(std::move(entry));
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "strg\tFilesystemDataStorageImpl::PutFile() ");
  }
}

oxa::result_t IndexedDataStorageImpl::RemoveFile(const oxa::string16_t& name) {
  try {
    if (!m_indexWriter) return oxa::eAccessDenied;
    for (IndexFileInfo& file : m_root.files) {
      if (!SameName(file.name, name)) continue;
      file.deleted = true;
      file.size = 0;
      file.hash = updater::HashInfo{};
      return oxa::sOk;
    }
    IndexFileInfo entry;
    entry.name = name;
    entry.deleted = true;
    m_root.files.push_back(std::move(entry));
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "strg\tFilesystemDataStorageImpl::RemoveFile() ");
  }
}

oxa::result_t IndexedDataStorageImpl::Commit() {
  try {
    if (!m_indexWriter) return oxa::eAccessDenied;
    WriteIndex();
    ThrowIfFailed(m_indexWriter->Flush(), __LINE__, u"Index file flush failed");
    ThrowIfFailed(m_owned->Commit(), __LINE__, u"Storage commit failed");
    m_indexWriter = oxa::objptr_t<oxa::IIO>();
    return oxa::sOk;
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "strg\tIndexedDataStorageImpl::Commit() ");
  }
}

void IndexedDataStorageImpl::WriteIndex() {
  oxa::objptr_t<oxa::IBinarySerializer> serializer = Serializer(GetServiceLocator());
  oxa::IAllocator* allocator = GetAllocator();
  void* buffer = nullptr;
  std::uint32_t size = 0;
  const oxa::result_t r =
      serializer->Serialize(&m_root, oxa::GetSerDescriptor<IndexDirectoryInfo>(), allocator, &buffer, &size);
  // The serializer's block goes back to the allocator whatever happens below.
  struct Release {
    oxa::IAllocator* allocator;
    void* block;
    ~Release() {
      if (block) allocator->Free(block);
    }
  } release{allocator, buffer};
  ThrowIfError(r, __LINE__, u"Index serialization failed");
  if (!buffer && size != 0) ThrowIfFailed(oxa::eUnexpected, __LINE__, u"Index serialization failed");

  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(buffer);
  ThrowIfFailed(m_indexWriter->SetSize(size), __LINE__, u"File reservetion for index failed");
  ThrowIfFailed(m_indexWriter->Seek(oxa::IIO::kSeekBegin, 0, nullptr), __LINE__, u"Seek to begin for index file failed");
  WriteAll(m_indexWriter.get(), bytes, size, __LINE__, u"Index file writing failed");

  const std::uint32_t fingerprint = IndexFingerprint(bytes, size);
  std::uint8_t footer[kIndexFooterSize];
  std::memcpy(footer, kIndexFooterMark, sizeof kIndexFooterMark);
  for (int i = 0; i < 4; ++i) footer[4 + i] = static_cast<std::uint8_t>(fingerprint >> (8 * i));
  WriteAll(m_indexWriter.get(), footer, sizeof footer, __LINE__, u"Magic writing failed");
}

oxa::result_t IndexedDataStorageImpl::Open(const oxa::string16_t& name, std::int32_t mode, oxa::IIO** out) {
  try {
    if (mode != IDataStorage::kOpenRead) return oxa::eAccessDenied;
    if (!m_owned) return oxa::eNotInitialized;
    const char16_t* begin = name.data();
    const char16_t* end = begin + name.size();
    const char16_t* slash = std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(begin), u'/').base();
    return m_owned->Open(RootedName(slash, end), IDataStorage::kOpenRead, out);
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "strg\tIndexedDataStorageImpl::Open() ");
  }
}

oxa::result_t IndexedDataStorageImpl::GetRootDirectory(const IndexDirectoryInfo** root) {
  if (!root) return oxa::eInvalidArgument;
  *root = &m_root;
  return oxa::sOk;
}

oxa::result_t IndexedDataStorageImpl::GetFingerprint(std::uint32_t* fingerprint) {
  if (!fingerprint) return oxa::eInvalidArgument;
  *fingerprint = m_fingerprint;
  return oxa::sOk;
}

oxa::result_t CreateIndexedDataStorage(oxa::IServiceLocator* locator, storage::IDataStorage* owned, std::uint16_t mode,
                                       storage::IDataStorage** out) noexcept {
  if (!out) return oxa::eInvalidArgument;
  *out = nullptr;
  using Object = oxa::Object<IndexedDataStorageImpl, oxa::SimpleObjectFactory>;
  Object* object = nullptr;
  const oxa::result_t created = Object::Create(locator, &object);
  if (created < 0) return created;
  const oxa::result_t r = object->Init(owned, mode);
  if (r < 0) {
    object->Release();
    return r;
  }
  *out = static_cast<storage::IDataStorage*>(object);
  return oxa::sOk;
}

}  // namespace storage
