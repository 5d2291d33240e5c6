// Shared by the "UPDS" stream tests: payload makers and the failure a call throws.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "oxa/rtl/exception.h"
#include "updater/storage/src/updstream.h"

namespace storage::test {

inline ByteVector Bytes(const std::string& text) { return ByteVector(text.begin(), text.end()); }

// Bytes that deflate cannot shrink.
inline ByteVector RandomBytes(std::size_t n, std::uint32_t seed = 7) {
  std::mt19937 gen(seed);
  ByteVector v;
  v.resize(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

inline ByteVector Repeated(std::size_t n, std::uint8_t value = 'a') {
  ByteVector v;
  v.append(n, value);
  return v;
}

inline ByteVector Deflated(const ByteVector& input, std::uint32_t level = 2) {
  ByteVector out;
  UpdsHeaderInfo info;
  info.level = level;
  if (!TryDeflateUPDS(input, out, info)) throw std::runtime_error("TryDeflateUPDS failed");
  return out;
}

struct Failure {
  oxa::result_t code = 0;
  std::u16string text;
  bool thrown = false;
};

template <class F>
Failure FailureOf(F&& f) {
  try {
    f();
  } catch (const oxa::SystemException& e) {
    return {e.Code(), std::u16string(e.StoredText().data(), e.StoredText().size()), true};
  }
  return {};
}

}  // namespace storage::test
