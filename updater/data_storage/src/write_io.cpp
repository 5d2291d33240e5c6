#include "write_io.h"

#include <cstring>
#include <limits>

#include "io_checks.h"
#include "iso_result.h"
#include "wyr_tools/dodoror.h"

namespace storage {

namespace {
constexpr const char* kSourceFile = "updater/data_storage/src/write_io";
}  // namespace

WriteIO::~WriteIO() = default;

oxa::result_t WriteIO::Init(const char* path, detail::IIsoImageOwner* owner, std::int32_t order) noexcept {
  try {
    detail::CheckPointer(path, kSourceFile, __LINE__);
    detail::CheckPointer(owner, kSourceFile, __LINE__);
    owner_ = oxa::objptr_t<detail::IIsoImageOwner>(owner);
    path_ = path;
    order_ = order;
    return Seek(kSeekBegin, 0, nullptr);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

void WriteIO::CheckState() const {
  detail::CheckIO(!flushed_, kSourceFile, __LINE__, oxa::eAccessDenied, u"Can't work with flushed IO");
  detail::CheckIO(static_cast<bool>(owner_), kSourceFile, __LINE__, oxa::eInvalidState, u"IO not initialized");
  detail::CheckIO(!path_.empty(), kSourceFile, __LINE__, oxa::eInvalidState, u"IO not initialized");
}

void WriteIO::CheckPosition(std::uint64_t offset) const {
  detail::CheckPositionIn(offset <= std::numeric_limits<std::uint32_t>::max() && offset <= data_.size(), kSourceFile,
                          __LINE__);
}

oxa::result_t WriteIO::Read(void*, std::uint32_t, std::uint32_t*) { return oxa::eNotImplemented; }

oxa::result_t WriteIO::Write(const void* data, std::uint32_t size, std::uint32_t* written) {
  try {
    CheckState();
    detail::CheckPointer(data, kSourceFile, __LINE__);
    detail::CheckPointer(written, kSourceFile, __LINE__);
    CheckPosition(position_);
    if (size > 0) {
      const std::uint64_t new_end = position_ + size;
      if (new_end > data_.size()) data_.resize(wyr_tools::NarrowValue<std::uint32_t>(new_end));
      std::memmove(data_.data() + position_, data, size);
    }
    *written = size;
    return Seek(kSeekCurrent, size, nullptr);
  } catch (...) {
    return ResultFromCurrentException();
  }
}

oxa::result_t WriteIO::Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) {
  try {
    CheckState();
    const std::uint64_t base = detail::SeekBase(origin, 0, position_, data_.size(), kSourceFile, __LINE__);
    // Wraps around in 64 bits, so that a negative offset moves backwards.
    const std::uint64_t target = base + static_cast<std::uint64_t>(offset);
    CheckPosition(target);
    position_ = target;
    if (position) *position = position_;
    return oxa::sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

oxa::result_t WriteIO::GetPosition(std::uint64_t* position) {
  try {
    CheckState();
    detail::CheckPointer(position, kSourceFile, __LINE__);
    CheckPosition(position_);
    *position = position_;
    return oxa::sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

oxa::result_t WriteIO::GetSize(std::uint64_t* size) {
  try {
    CheckState();
    detail::CheckPointer(size, kSourceFile, __LINE__);
    *size = data_.size();
    return oxa::sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

oxa::result_t WriteIO::SetSize(std::uint64_t size) {
  try {
    CheckState();
    // A size that the 32-bit file sizes of the image cannot hold is refused rather than cut.
    data_.resize(wyr_tools::NarrowValue<std::uint32_t>(size), 0);
    if (position_ > size) position_ = size;
    return oxa::sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

oxa::result_t WriteIO::Flush() {
  try {
    CheckState();
    const iso9660::Direc* entry = owner_->IsoImage().AddFileFromMemory(
        path_.c_str(), data_.empty() ? nullptr : data_.data(), static_cast<std::uint32_t>(data_.size()),
        static_cast<std::uint32_t>(order_));
    if (!entry) return oxa::eFail;
    flushed_ = true;
    return oxa::sOk;
  } catch (...) {
    return ResultFromCurrentException();
  }
}

}  // namespace storage
