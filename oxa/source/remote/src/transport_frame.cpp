#include "oxa/remoting/transport_frame.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "oxa/remoting/call_messages.h"

namespace oxa::remoting {

void EncodeFrameHeader(const FrameHeader& header, std::uint8_t* out) noexcept {
  StoreLe32(out, header.kind);
  StoreLe64(out + 4, header.callNumber);
  StoreLe32(out + 12, header.length);
}

FrameHeader DecodeFrameHeader(const std::uint8_t* in) noexcept {
  return FrameHeader{LoadLe32(in), LoadLe64(in + 4), LoadLe32(in + 12)};
}

void FrameReader::Reset() noexcept {
  m_headerCount = 0;
  m_payloadCount = 0;
  m_payload.clear();
}

result_t FrameReader::Feed(const std::uint8_t* begin, const std::uint8_t* end, FrameSink& sink) noexcept {
  result_t r = sOk;
  while (begin < end) {
    const auto available = static_cast<std::size_t>(end - begin);
    std::uint32_t n;
    if (m_headerCount < kFrameHeaderSize) {
      n = static_cast<std::uint32_t>(std::min<std::size_t>(available, kFrameHeaderSize - m_headerCount));
      std::memcpy(m_header + m_headerCount, begin, n);
    } else {
      if (m_payloadCount >= m_current.length) return eFail;
      n = static_cast<std::uint32_t>(std::min<std::size_t>(available, m_current.length - m_payloadCount));
      try {
        m_payload.append(begin, begin + n);
      } catch (...) {
        return eOutOfMemory;
      }
    }
    begin += n;
    r = Progress(n, sink);
    if (r < 0) return r;
  }
  return r;
}

result_t FrameReader::Progress(std::uint32_t n, FrameSink& sink) noexcept {
  if (m_headerCount < kFrameHeaderSize) {
    m_headerCount += n;
    if (m_headerCount < kFrameHeaderSize) return sOk;
    m_current = DecodeFrameHeader(m_header);
    m_payloadCount = 0;
    m_payload.clear();
    if (!IsFrameKind(m_current.kind)) return eFail;
    if (m_current.length != 0) {
      try {
        m_payload.reserve(std::min(m_current.length, kPayloadReserveLimit));
      } catch (...) {
        return eOutOfMemory;
      }
      return sOk;
    }
    return Route(sink);
  }
  if (m_payloadCount >= m_current.length) return eFail;
  m_payloadCount += n;
  if (m_payloadCount < m_current.length) return sOk;
  return Route(sink);
}

result_t FrameReader::Route(FrameSink& sink) noexcept {
  const bool handled = sink.OnFrame(m_current, m_payload);
  Reset();
  return handled ? sOk : eFail;
}

}  // namespace oxa::remoting
