// Walks outside DER/BER bytes through the DER reader: every element of every level (down
// to a fixed depth) is read as a range and decoded as a value, and the bytes are also
// taken as dotted OID text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "filesystem_services/source/crypto_providers/common/asn1_ber_iterator.h"
#include "oxa/rtl/datetime.h"

namespace {

using ostrin::util::asn1::Asn1BerIterator;

constexpr int kMaxDepth = 32;

void Walk(Asn1BerIterator it, const std::uint8_t* begin, const std::uint8_t* end, int depth) {
  for (int guard = 0; it.IsValid() && guard < 4096; ++guard) {
    Asn1BerIterator::byte_range_t content;
    Asn1BerIterator::byte_range_t raw;
    if (it.GetContent(content) != oxa::sOk || it.GetRawItem(raw) != oxa::sOk) __builtin_trap();
    // Every range handed out lies inside the input.
    if (content.begin() < begin || content.end() > end || content.begin() > content.end()) __builtin_trap();
    if (raw.begin() < begin || raw.end() > end || raw.begin() > raw.end()) __builtin_trap();
    oxa::types::variant_t value;
    try {
      (void)it.GetValue(value);
    } catch (const oxa::datetime::TimeSystemError&) {
      // Times that cannot be represented are reported by the calendar conversion.
    }
    (void)Asn1BerIterator::ObjectIdentifierToString(content, value);
    if (depth < kMaxDepth) {
      Asn1BerIterator child;
      if (oxa::Succeeded(it.GetChildren(child))) Walk(child, begin, end, depth + 1);
    }
    if (oxa::Failed(it.Next())) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* end = data + size;
  Walk(Asn1BerIterator(data, end), data, end, 0);

  const std::string text(reinterpret_cast<const char*>(data), size);
  oxa::types::byte_vector_t encoded;
  (void)Asn1BerIterator::ObjectIdentifierFromString(text.c_str(), encoded);
  return 0;
}
