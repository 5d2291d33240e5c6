#include "read_io.h"

#include <algorithm>

#include "io_checks.h"
#include "iso_result.h"

namespace storage {

namespace {
constexpr const char* kSourceFile = "updater/data_storage/src/read_io";
}  // namespace

ReadIO::~ReadIO() = default;

oxa::result_t ReadIO::Init(std::uint64_t begin, std::uint64_t end, detail::IIsoImageOwner* owner) noexcept {
  owner_ = oxa::objptr_t<detail::IIsoImageOwner>(owner);
  begin_ = begin;
  end_ = end;
  return Seek(kSeekBegin, 0, nullptr);
}

void ReadIO::CheckPosition(std::uint64_t offset) const {
  detail::CheckPositionIn(begin_ <= offset && offset <= end_, kSourceFile, __LINE__);
}

oxa::result_t ReadIO::Read(void* buffer, std::uint32_t size, std::uint32_t* read) {
  try {
    detail::CheckPointer(buffer, kSourceFile, __LINE__);
    detail::CheckPointer(read, kSourceFile, __LINE__);
    CheckPosition(position_);
    detail::CheckIO(owner_ && owner_->IsoImage().image(), kSourceFile, __LINE__, oxa::eInvalidState,
                    u"IO not initialized");
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, end_ - position_));
    const std::uint32_t n =
        owner_->IsoImage().image()->ReadAt(static_cast<std::uint32_t>(position_), buffer, count);
    *read = n;
    return Seek(kSeekCurrent, n, nullptr);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

oxa::result_t ReadIO::Write(const void*, std::uint32_t, std::uint32_t*) { return oxa::eNotImplemented; }

oxa::result_t ReadIO::Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) {
  try {
    const std::uint64_t base = detail::SeekBase(origin, begin_, position_, end_, kSourceFile, __LINE__);
    // Wraps around in 64 bits, so that a negative offset moves backwards.
    const std::uint64_t target = base + static_cast<std::uint64_t>(offset);
    CheckPosition(target);
    position_ = target;
    if (position) *position = position_ - begin_;
    return oxa::sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

oxa::result_t ReadIO::GetPosition(std::uint64_t* position) {
  try {
    detail::CheckPointer(position, kSourceFile, __LINE__);
    CheckPosition(position_);
    *position = position_ - begin_;
    return oxa::sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

oxa::result_t ReadIO::GetSize(std::uint64_t* size) {
  try {
    detail::CheckPointer(size, kSourceFile, __LINE__);
    CheckPosition(end_);
    *size = end_ - begin_;
    return oxa::sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

oxa::result_t ReadIO::SetSize(std::uint64_t) { return oxa::eNotImplemented; }

oxa::result_t ReadIO::Flush() { return oxa::eNotImplemented; }

oxa::result_t ReadIO::GetRange(std::uint64_t* begin, std::uint64_t* end) {
  if (begin) *begin = begin_;
  if (end) *end = end_;
  return oxa::sOk;
}

}  // namespace storage
