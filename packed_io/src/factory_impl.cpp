#include "packed_io/src/factory_impl.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "oxa/ifile_factory.h"
#include "oxa/rtl/exception_handling.h"
#include "oxa/rtl/text_conversion.h"
#include "packed_io/src/mem_io_impl.h"
#include "packed_io/src/pkdio_trace.h"
#include "packed_io/src/squeeze_format.h"

namespace packed_io {
namespace {

constexpr std::uint32_t kFileBlockSize = 16384;
// Share mode with which a plain file is opened: others may read it too.
constexpr std::uint32_t kShareRead = 0x1;

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// The path in the process's multibyte encoding; false when it is null, empty or does not
// convert.
bool NarrowPath(const char16_t* path, std::string& narrow) noexcept {
  if (!path) return false;
  const oxa::types::range_t<const char16_t*> source(path, path + std::char_traits<char16_t>::length(path));
  const oxa::result_t r =
      oxa::detail::ConvertToContainer<oxa::text::Utf16CharConverter, oxa::text::MbCharConverter>::Do(source,
                                                                                                     narrow, 0);
  return oxa::Succeeded(r) && !narrow.empty();
}

bool StartsWithSignature(const ByteVector& bytes) noexcept {
  return bytes.size() >= 4 && ReadLe32(bytes.data()) == kSqueezeSignature;
}

}  // namespace

oxa::result_t ReadWholeIo(oxa::IIO* source, ByteVector& bytes) noexcept {
  std::uint64_t length = 0;
  oxa::result_t r = source->GetSize(&length);
  if (oxa::Failed(r)) return r;
  // A source of 4 GiB or more can never be read whole; refuse it before making room.
  if ((length >> 32) != 0) return oxa::eFail;
  const auto size = static_cast<std::uint32_t>(length);
  try {
    bytes.resize(size);
  } catch (...) {
    return oxa::eOutOfMemory;
  }
  std::uint32_t count = 0;
  r = source->Read(bytes.data(), size, &count);
  if (oxa::Failed(r)) return r;
  return count == size ? oxa::sOk : oxa::eFail;
}

bool FactoryImpl::LoadSqueezedFile(const char* path, ByteVector& data) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) {
    TracePkdio(GetTracer(), oxa::ITracer::kWarning, "pkdio\tfailed to open via fopen file ", path);
    return true;
  }
  ByteVector bytes(GetAllocator());
  std::uint8_t block[kFileBlockSize];
  for (;;) {
    const std::size_t n = std::fread(block, 1, sizeof block, file.get());
    if (n == 0) break;
    bytes.append(block, block + n);
  }
  file.reset();
  return UnpackSqueezed(bytes, data, GetTracer());
}

oxa::result_t FactoryImpl::OpenPacked(const char16_t* path, std::uint32_t accessMask, std::uint32_t,
                                      oxa::IIO** io) noexcept {
  if (!io) return oxa::eInvalidArgument;
  if (accessMask != kAccessRead) return oxa::eUnexpected;
  try {
    std::string narrow;
    if (!NarrowPath(path, narrow)) return oxa::eInvalidArgument;
    ByteVector data(GetAllocator());
    if (LoadSqueezedFile(narrow.c_str(), data) || data.empty()) return oxa::eFail;
    return CreateMemIo(GetServiceLocator(), std::move(data), io);
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t FactoryImpl::OpenPackedOrPlain(const char16_t* path, std::uint32_t accessMask,
                                             std::uint32_t creationDisposition, oxa::IIO** io) noexcept {
  if (!io) return oxa::eInvalidArgument;
  const oxa::result_t packed = OpenPacked(path, accessMask, creationDisposition, io);
  if (oxa::Succeeded(packed)) return packed;
  oxa::objptr_t<oxa::IFileFactory> files;
  if (oxa::Failed(GetServiceLocator()->GetInterface(oxa::iid_of<oxa::IFileFactory>, oxa::kClsidNfioFileFactory,
                                                    reinterpret_cast<void**>(files.receive()))))
    return packed;
  return files->CreateFile(path, accessMask, kShareRead, creationDisposition, 0, io);
}

template <class Finish>
oxa::result_t FactoryImpl::ReadAndUnpack(oxa::IIO* source, oxa::IIO** io, Finish finish) noexcept {
  if (!source || !io) return oxa::eInvalidArgument;
  try {
    ByteVector bytes(GetAllocator());
    const oxa::result_t r = ReadWholeIo(source, bytes);
    if (oxa::Failed(r)) return r;
    ByteVector data(GetAllocator());
    const bool unpacked = !UnpackSqueezed(bytes, data, GetTracer());
    return finish(unpacked, bytes, data);
  } catch (...) {
    return oxa::ResultFromCurrentException();
  }
}

oxa::result_t FactoryImpl::UnpackIoOrKeep(oxa::IIO* source, oxa::IIO** io) noexcept {
  return ReadAndUnpack(source, io, [&](bool unpacked, ByteVector& bytes, ByteVector& data) {
    if (unpacked) return data.empty() ? oxa::eFail : CreateMemIo(GetServiceLocator(), std::move(data), io);
    if (bytes.empty()) return oxa::eFail;
    if (StartsWithSignature(bytes)) TracePkdio(GetTracer(), oxa::ITracer::kError, "pkdio\tInput IO is corrupted");
    // Not a usable container: the caller gets the bytes back, as unpacking left them.
    const oxa::result_t created = CreateMemIo(GetServiceLocator(), std::move(bytes), io);
    return oxa::Failed(created) ? created : oxa::sFalse;
  });
}

oxa::result_t FactoryImpl::UnpackIoStrict(oxa::IIO* source, oxa::IIO** io) noexcept {
  return ReadAndUnpack(source, io, [&](bool unpacked, ByteVector&, ByteVector& data) {
    return unpacked ? CreateMemIo(GetServiceLocator(), std::move(data), io) : oxa::eFail;
  });
}

}  // namespace packed_io
