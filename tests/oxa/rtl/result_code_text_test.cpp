#include "oxa/rtl/result_code_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "oxa/rtl/posix_result.h"

namespace {

std::u16string Str(const oxa::string16_t& s) { return std::u16string(s.data(), s.size()); }

TEST(ResultCodeText, EveryCodeHasItsTextAndOthersTheFallback) {
  const struct {
    std::uint32_t code;
    const char16_t* text;
  } cases[] = {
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
      // No entries: contract violations, remoting codes, gaps.
      {0x80000073u, u"Unknown result code"},
      {0x80000074u, u"Unknown result code"},
      {0x80000075u, u"Unknown result code"},
      {0x80020221u, u"Unknown result code"},
      {0x00000002u, u"Unknown result code"},
      // Platform facility.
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
      {0x8001010au, u"Unknown platform result code"},
      {0x8001010fu, u"Unknown platform result code"},
      {0x80010000u, u"Unknown platform result code"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(oxa::detail::GetResultCodeText(static_cast<oxa::result_t>(c.code))), std::u16string(c.text))
        << std::hex << c.code;
  }
  // The table lookups hand out the same constant text every time.
  EXPECT_EQ(oxa::detail::ResultCodeMessageRtlImpl::Apply(oxa::eNotFound),
            oxa::detail::ResultCodeMessageRtlImpl::Apply(oxa::eNotFound));
  EXPECT_EQ(std::u16string(oxa::detail::ResultCodeMessageSystemImpl::Apply(oxa::eAlreadyExists)), u"Already exists");
}

TEST(PosixResult, ErrnoNamesMapToTheirCodes) {
  const struct {
    int error;
    std::uint32_t code;
  } cases[] = {
      {0, 0},
      {EPERM, 0x80000045u},
      {EACCES, 0x80000045u},
      {ENOENT, 0x80010102u},
      {EIO, 0x80000059u},
      {EBADF, 0x80010101u},
      {ENOMEM, 0x80000041u},
      {EEXIST, 0x80010105u},
      {ENOTDIR, 0x80010103u},
      {EINVAL, 0x80000046u},
      {ENOSPC, 0x80000062u},
      {EAGAIN, 0x8000006cu},
      {ELOOP, 0x8000006au},
      {ENAMETOOLONG, 0x8000005cu},
      {EOVERFLOW, 0x80000044u},
      {EBUSY, 0x80010100u},
      {ETIMEDOUT, 0x80010100u},
      {EDEADLK, 0x80010100u},
      {-1, 0x80010100u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(oxa::posix::ResultFromErrno(c.error), static_cast<oxa::result_t>(c.code)) << c.error;
    const oxa::result_t lock = oxa::posix::LockResultFromErrno(c.error);
    if (c.error == EBUSY || c.error == ETIMEDOUT)
      EXPECT_EQ(lock, oxa::sFalse) << c.error;
    else
      EXPECT_EQ(lock, static_cast<oxa::result_t>(c.code)) << c.error;
  }
}

}  // namespace
