#include "updater/storage/src/owned_memory_io.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "oxa/rtl/object.h"

namespace storage {

namespace {

class OwnedMemoryIO : public oxa::IIO, public oxa::ObjectRootEx<oxa::NoServiceStrategy> {
 public:
  using interfaces = oxa::interface_list<oxa::IIO>;

  explicit OwnedMemoryIO(const ByteVector& bytes) : m_bytes(bytes) {}

  oxa::result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
    if (!read || (!buffer && size != 0)) return oxa::eInvalidArgument;
    const std::uint64_t length = m_bytes.size();
    const std::uint64_t left = m_position < length ? length - m_position : 0;
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, left));
    if (n != 0) std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    *read = n;
    return oxa::sOk;
  }

  oxa::result_t Write(const void*, std::uint32_t, std::uint32_t* written) override {
    if (written) *written = 0;
    return oxa::eNotSupported;
  }

  oxa::result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) override {
    std::int64_t base = 0;
    if (origin == kSeekCurrent)
      base = static_cast<std::int64_t>(m_position);
    else if (origin == kSeekEnd)
      base = static_cast<std::int64_t>(m_bytes.size());
    // Saturating sum: before the start is the start, and no target wraps around.
    std::int64_t target;
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : std::numeric_limits<std::int64_t>::max();
    m_position = target < 0 ? 0 : static_cast<std::uint64_t>(target);
    if (position) *position = m_position;
    return oxa::sOk;
  }

  oxa::result_t GetPosition(std::uint64_t* position) override {
    if (!position) return oxa::eInvalidArgument;
    *position = m_position;
    return oxa::sOk;
  }

  oxa::result_t GetSize(std::uint64_t* size) override {
    if (!size) return oxa::eInvalidArgument;
    *size = m_bytes.size();
    return oxa::sOk;
  }

  oxa::result_t SetSize(std::uint64_t) override { return oxa::eNotSupported; }
  oxa::result_t Flush() override { return oxa::sOk; }

 private:
  const ByteVector m_bytes;
  std::uint64_t m_position = 0;
};

}  // namespace

oxa::result_t CreateOwnedMemoryIO(oxa::IServiceLocator* locator, const ByteVector& bytes, oxa::IIO** io) noexcept {
  if (!io) return oxa::eInvalidArgument;
  oxa::Object<OwnedMemoryIO, oxa::SimpleObjectFactory>* object = nullptr;
  const oxa::result_t r = oxa::Object<OwnedMemoryIO, oxa::SimpleObjectFactory>::Create(locator, &object, bytes);
  if (r < 0) return r;
  *io = object;
  return oxa::sOk;
}

}  // namespace storage
