#include "packed_io/src/mem_io_impl.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace packed_io {

MemIoImpl::MemIoImpl(oxa::IServiceLocator* locator, ByteVector&& data)
    : ObjectRootEx(locator), m_data(std::move(data)) {}

oxa::result_t MemIoImpl::Read(void* buffer, std::uint32_t size, std::uint32_t* read) noexcept {
  if (!read || (!buffer && size != 0)) return oxa::eInvalidArgument;
  const std::uint32_t length = m_data.size();
  if (m_position >= length || size == 0) {
    *read = 0;
    return oxa::eFail;
  }
  const std::uint32_t count = std::min(size, length - m_position);
  std::memcpy(buffer, m_data.data() + m_position, count);
  m_position += count;
  *read = count;
  return oxa::sOk;
}

oxa::result_t MemIoImpl::Write(const void*, std::uint32_t, std::uint32_t*) noexcept { return oxa::eNotSupported; }

oxa::result_t MemIoImpl::Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept {
  // Positions are 32-bit: the low half of the offset is added modulo 2^32, so a negative
  // offset moves back.
  const auto move = static_cast<std::uint32_t>(offset);
  std::uint32_t target = m_position;
  switch (origin) {
    case kSeekBegin:
      target = move;
      break;
    case kSeekCurrent:
      target = m_position + move;
      break;
    case kSeekEnd:
      target = m_data.size() + move;
      break;
    default:  // an unknown origin keeps the position
      break;
  }
  if (target > m_data.size()) return oxa::eFail;
  m_position = target;
  if (position) *position = target;
  return oxa::sOk;
}

oxa::result_t MemIoImpl::GetPosition(std::uint64_t* position) noexcept {
  if (!position) return oxa::eInvalidArgument;
  *position = m_position;
  return oxa::sOk;
}

oxa::result_t MemIoImpl::GetSize(std::uint64_t* size) noexcept {
  if (!size) return oxa::eInvalidArgument;
  *size = m_data.size();
  return oxa::sOk;
}

oxa::result_t MemIoImpl::SetSize(std::uint64_t) noexcept { return oxa::eNotSupported; }

oxa::result_t MemIoImpl::Flush() noexcept { return oxa::eNotSupported; }

oxa::result_t CreateMemIo(oxa::IServiceLocator* locator, ByteVector&& data, oxa::IIO** io) noexcept {
  oxa::Object<MemIoImpl, MemIoImpl::creation_policy>* object = nullptr;
  const oxa::result_t r = oxa::CreateObject(locator, &object, std::move(data));
  if (oxa::Failed(r)) return r;
  *io = object;
  return r;
}

}  // namespace packed_io
