#include "updater/storage/src/data_storage_compression.h"

#include <algorithm>

#include "oxa/rtl/exception.h"
#include "oxa/rtl/exception_handling.h"
#include "updater/storage/src/owned_memory_io.h"
#include "updater/storage/src/updstream.h"
#include "wyr_tools/dodoror.h"
#include "wyr_tools/storage_result_codes.h"

namespace storage {

namespace {

constexpr const char* kSourceFile = "updater/storage/src/data_storage_compression";
// Deflate level of the streams the service writes.
constexpr std::uint32_t kServiceLevel = 2;

void ThrowIfFailed(oxa::result_t r, int line, const char16_t* text) {
  if (r < 0) throw oxa::SystemException(kSourceFile, line, r, text);
}

std::uint64_t SizeOf(oxa::IIO* source) {
  std::uint64_t size = 0;
  ThrowIfFailed(source->GetSize(&size), __LINE__, u"IIO::GetSize failed");
  return size;
}

// Reads until size bytes are in or the source reports its end (a short read is no
// error for an IO, so one read may not bring the whole file); the count read. A failing
// read throws with text.
std::uint32_t ReadUpTo(oxa::IIO* source, std::uint8_t* buffer, std::uint32_t size, const char16_t* text) {
  std::uint32_t total = 0;
  while (total < size) {
    std::uint32_t read = 0;
    ThrowIfFailed(source->Read(buffer + total, size - total, &read), __LINE__, text);
    if (read == 0) break;
    total += read;
  }
  return total;
}

}  // namespace

oxa::result_t DataStorageCompressionImpl::GetInflatedIO(oxa::IIO* source, oxa::IIO** out) {
  try {
    if (!source || !out) return oxa::eInvalidArgument;
    const std::uint64_t size = SizeOf(source);
    if (size < kUpdsHeaderSize) return eNotCompressed;

    std::uint8_t header[kUpdsHeaderSize];
    const std::uint32_t read = ReadUpTo(source, header, kUpdsHeaderSize, u"Reading header failed");
    if (read < kUpdsHeaderSize) ThrowIfFailed(oxa::eUnexpected, __LINE__, u"Unexpected read size");
    if (!IsUpdsHeader(header, header + kUpdsHeaderSize)) {
      source->Seek(oxa::IIO::kSeekBegin, 0, nullptr);
      return eNotCompressed;
    }

    ByteVector stream(GetAllocator());
    stream.resize(wyr_tools::NarrowValue<std::uint32_t>(size));
    std::copy(header, header + kUpdsHeaderSize, stream.begin());
    const std::uint32_t rest = ReadUpTo(source, stream.data() + kUpdsHeaderSize,
                                        static_cast<std::uint32_t>(stream.size() - kUpdsHeaderSize), u"Reading failed");
    stream.resize(kUpdsHeaderSize + rest);

    ByteVector expanded(GetAllocator());
    UpdsHeaderInfo info;
    InflateUpds(stream.data(), stream.data() + stream.size(), expanded, info, GetTracer());
    return CreateOwnedMemoryIO(GetServiceLocator(), expanded, out);
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "strg\tGetInflatedIO() ");
  }
}

oxa::result_t DataStorageCompressionImpl::GetDeflatedIO(oxa::IIO* source, oxa::IIO** out) {
  try {
    if (!source || !out) return oxa::eInvalidArgument;
    ByteVector input(GetAllocator());
    input.resize(wyr_tools::NarrowValue<std::uint32_t>(SizeOf(source)));
    input.resize(ReadUpTo(source, input.data(), static_cast<std::uint32_t>(input.size()), u"Reading failed"));

    ByteVector stream(GetAllocator());
    UpdsHeaderInfo info;
    info.level = kServiceLevel;
    if (!TryDeflateUPDS(input, stream, info)) ThrowIfFailed(oxa::eFail, __LINE__, u"TryDeflateUPDS");
    return CreateOwnedMemoryIO(GetServiceLocator(), stream, out);
  } catch (...) {
    return oxa::ManageException(GetTracer(), oxa::ITracer::kError, "strg\tGetDeflatedIO() ");
  }
}

oxa::result_t DataStorageCompressionImpl::IsDeflated(oxa::IIO* source) {
  if (!source) return oxa::eInvalidArgument;
  UpdsHeaderInfo info;
  const bool deflated = ReadUpdsHeader(source, info, GetTracer());
  source->Seek(oxa::IIO::kSeekBegin, 0, nullptr);
  return deflated ? oxa::sOk : oxa::sFalse;
}

}  // namespace storage
