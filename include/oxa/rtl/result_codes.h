// Result codes returned by every interface operation of the framework.
//
// A result code is a signed 32-bit value: 0 or more is success, negative is failure.
// Bits 16 to 30 name the facility: 0 the framework, 1 the platform (codes derived from
// errno), 2 remoting; other facilities belong to the components that define them.
#pragma once

#include <cstdint>

namespace oxa {

using result_t = std::int32_t;

constexpr bool Succeeded(result_t code) noexcept { return code >= 0; }
constexpr bool Failed(result_t code) noexcept { return code < 0; }
constexpr std::uint32_t FacilityOf(result_t code) noexcept {
  return (static_cast<std::uint32_t>(code) >> 16) & 0x7fffu;
}

// Builds a code from its 32-bit unsigned form (the way codes are written in tables).
constexpr result_t MakeResult(std::uint32_t value) noexcept { return static_cast<result_t>(value); }

constexpr result_t sOk = 0;
constexpr result_t sFalse = 1;

// Framework facility (0).
constexpr result_t eNoInterface = MakeResult(0x80000001u);
constexpr result_t eUnexpected = MakeResult(0x80000040u);
constexpr result_t eOutOfMemory = MakeResult(0x80000041u);
constexpr result_t eNotSupported = MakeResult(0x80000042u);
constexpr result_t eNotImplemented = MakeResult(0x80000043u);
constexpr result_t eBufferTooSmall = MakeResult(0x80000044u);
constexpr result_t eAccessDenied = MakeResult(0x80000045u);
constexpr result_t eInvalidArgument = MakeResult(0x80000046u);
constexpr result_t eNotMatched = MakeResult(0x8000004au);
constexpr result_t eFail = MakeResult(0x8000004bu);
constexpr result_t eNotFound = MakeResult(0x8000004cu);
constexpr result_t eFound = MakeResult(0x8000004du);
constexpr result_t eLocked = MakeResult(0x8000004fu);
constexpr result_t eNotLocked = MakeResult(0x80000050u);
constexpr result_t eCancelled = MakeResult(0x80000051u);
constexpr result_t eMethodNotFound = MakeResult(0x80000057u);
constexpr result_t eStackEmpty = MakeResult(0x80000058u);
constexpr result_t eMediaError = MakeResult(0x80000059u);
constexpr result_t eInvalidSignature = MakeResult(0x8000005au);
constexpr result_t eInvalidVersion = MakeResult(0x8000005bu);
constexpr result_t eInvalidSize = MakeResult(0x8000005cu);
constexpr result_t eInvalidType = MakeResult(0x8000005du);
constexpr result_t eInvalidIndex = MakeResult(0x8000005eu);
constexpr result_t eOutOfSpace = MakeResult(0x80000062u);
constexpr result_t eNotReady = MakeResult(0x80000063u);
constexpr result_t eLessThan = MakeResult(0x80000064u);
constexpr result_t eMoreThan = MakeResult(0x80000065u);
constexpr result_t eProhibited = MakeResult(0x80000066u);
constexpr result_t eAlreadyDone = MakeResult(0x80000067u);
constexpr result_t eNeedReboot = MakeResult(0x80000068u);
constexpr result_t eBasesCorrupted = MakeResult(0x80000069u);
constexpr result_t eInvalidState = MakeResult(0x8000006au);
constexpr result_t eNotInitialized = MakeResult(0x8000006bu);
constexpr result_t eInsufficientResources = MakeResult(0x8000006cu);
constexpr result_t eInvalidResult = MakeResult(0x80000071u);
constexpr result_t eUnknownException = MakeResult(0x80000072u);
constexpr result_t eRequireViolation = MakeResult(0x80000073u);
constexpr result_t eInvariantViolation = MakeResult(0x80000074u);
constexpr result_t eEnsureViolation = MakeResult(0x80000075u);
constexpr result_t eMetaInfoNotFound = MakeResult(0x80000076u);
constexpr result_t ePropertyNotFound = MakeResult(0x80000180u);
constexpr result_t eTimeout = MakeResult(0x80000221u);

// Platform facility (1): the results of failing POSIX calls.
constexpr result_t ePlatformUnspecified = MakeResult(0x80010100u);
constexpr result_t eInvalidHandle = MakeResult(0x80010101u);
constexpr result_t eFileNotFound = MakeResult(0x80010102u);
constexpr result_t ePathNotFound = MakeResult(0x80010103u);
constexpr result_t eSharingViolation = MakeResult(0x80010104u);
constexpr result_t eAlreadyExists = MakeResult(0x80010105u);
constexpr result_t eWaitAbandoned = MakeResult(0x80010106u);
constexpr result_t eSymbolNotFound = MakeResult(0x80010107u);
constexpr result_t eInvalidPathName = MakeResult(0x80010109u);
constexpr result_t eModuleNotFound = MakeResult(0x80010112u);

// Remoting facility (2).
constexpr result_t eRemoteTimeout = MakeResult(0x80020221u);
constexpr result_t eConnectionClosing = MakeResult(0x80020223u);
// A call that could not be carried out, or a message that cannot be used.
constexpr result_t eRemoteCallFailed = MakeResult(0x80020224u);
// A request shorter than its fixed part, or whose lengths disagree.
constexpr result_t eRemoteBadRequest = MakeResult(0x80020225u);
// A reply that was not produced or cannot be read.
constexpr result_t eRemoteBadReply = MakeResult(0x80020226u);

}  // namespace oxa

#define OXA_SUCCEEDED(code) (static_cast<::oxa::result_t>(code) >= 0)
#define OXA_FAILED(code) (static_cast<::oxa::result_t>(code) < 0)
