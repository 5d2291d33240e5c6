#include "oxa/rtl/result_code_text.h"

#include <cstdint>

namespace oxa {
namespace detail {

namespace {

struct CodeText {
  std::uint32_t code;
  const char16_t* text;
};

constexpr CodeText kFrameworkTexts[] = {
    {0x00000000u, u"No error"},
    {0x00000001u, u"False"},
    {0x80000001u, u"Interface not supported"},
    {0x80000040u, u"Unexpected"},
    {0x80000041u, u"Out of memory"},
    {0x80000042u, u"Not supported"},
    {0x80000043u, u"Not implemented"},
    {0x80000044u, u"Buffer too small"},
    {0x80000045u, u"Access denied"},
    {0x80000046u, u"Invalid argument"},
    {0x8000004au, u"Not matched"},
    {0x8000004bu, u"Unspecified error"},
    {0x8000004cu, u"Not found"},
    {0x8000004du, u"Found"},
    {0x8000004fu, u"Locked"},
    {0x80000050u, u"Not locked"},
    {0x80000051u, u"Operation cancelled"},
    {0x80000057u, u"Method not found"},
    {0x80000058u, u"Stack is empty"},
    {0x80000059u, u"Media error"},
    {0x8000005au, u"Invalid signature"},
    {0x8000005bu, u"Invalid version"},
    {0x8000005cu, u"Invalid size"},
    {0x8000005du, u"Invalid type"},
    {0x8000005eu, u"Invalid index"},
    {0x80000062u, u"Out of space"},
    {0x80000063u, u"Not ready"},
    {0x80000064u, u"Less than"},
    {0x80000065u, u"More than"},
    {0x80000066u, u"Prohibited"},
    {0x80000067u, u"Already done"},
    {0x80000068u, u"Need reboot"},
    {0x80000069u, u"Bases corrupted"},
    {0x8000006au, u"Invalid state"},
    {0x8000006bu, u"Not initialized"},
    {0x8000006cu, u"Insufficient resources"},
    {0x80000071u, u"Invalid result"},
    {0x80000072u, u"Unknown exception"},
    {0x80000076u, u"Meta information not found"},
    {0x80000180u, u"Property not found"},
    {0x80000221u, u"Operation timeout"},
};

constexpr CodeText kPlatformTexts[] = {
    {0x80010100u, u"Unspecified platform error"},
    {0x80010101u, u"Invalid handle"},
    {0x80010102u, u"File not found"},
    {0x80010103u, u"Path not found"},
    {0x80010104u, u"Sharing violation"},
    {0x80010105u, u"Already exists"},
    {0x80010106u, u"Wait abandoned"},
    {0x80010107u, u"Symbol not found"},
    {0x80010108u, u"Sxs is incorrect"},
    {0x80010109u, u"Invalid path name"},
    {0x80010110u, u"Cannot open an anonymous level security token"},
    {0x80010111u, u"Password is invalid"},
    {0x80010112u, u"Module not found"},
};

template <std::size_t N>
const char16_t* Lookup(const CodeText (&table)[N], result_t code, const char16_t* fallback) noexcept {
  const auto value = static_cast<std::uint32_t>(code);
  for (const CodeText& entry : table)
    if (entry.code == value) return entry.text;
  return fallback;
}

}  // namespace

const char16_t* ResultCodeMessageRtlImpl::Apply(result_t code) noexcept {
  return Lookup(kFrameworkTexts, code, u"Unknown result code");
}

const char16_t* ResultCodeMessageSystemImpl::Apply(result_t code) noexcept {
  return Lookup(kPlatformTexts, code, u"Unknown platform result code");
}

string16_t GetResultCodeText(result_t code) {
  if (FacilityOf(code) == 1) return string16_t(ResultCodeMessageSystemImpl::Apply(code));
  return string16_t(ResultCodeMessageRtlImpl::Apply(code));
}

}  // namespace detail
}  // namespace oxa
