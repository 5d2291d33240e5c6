// Unpacking of a whole squeezed container held in memory into the file it contains.
#pragma once

#include <cstdint>

#include "oxa/itracer.h"
#include "oxa/rtl/vector.h"

namespace packed_io {

using ByteVector = oxa::types::vector_t<std::uint8_t>;

// The failure lines, traced at level 300 in the order of the checks.
inline constexpr const char* kTooShortText = "pkdio\tSize of a file is less than required";
inline constexpr const char* kBadSignatureText = "pkdio\tSqueezed file's signature is wrong";
inline constexpr const char* kBadVersionText = "pkdio\tFile has been squeezed by not supported version of squeeze";
inline constexpr const char* kCompressedSizeText = "pkdio\tFile size is less than dwCompressedSize value";
inline constexpr const char* kCrcText = "pkdio\tCRC check failed";
inline constexpr const char* kDecodedLengthText = "pkdio\tDecoded length not equal to dwOriginalSize";
inline constexpr const char* kPayloadOverrunText = "pkdio\tCompressed stream runs past the end of the payload";
inline constexpr const char* kMatchBeforeStartText =
    "pkdio\tCompressed stream refers to bytes before the start of the decoded data";
inline constexpr const char* kNoFileHeaderText = "pkdio\tFile size is less than file header";
inline constexpr const char* kBadRecordSignatureText = "pkdio\tFile is broken: signature is wrong";
inline constexpr const char* kRecordLengthText =
    "pkdio\tPacked IO with more than one file are not supported (or current IO is corrupted)";

// Unpacks the container in input into output. Returns false on success: output's old
// contents are released and it takes over the buffer that holds the file's data. Returns
// true on any failure, with output unchanged and one line at level 300 through tracer
// (may be null). input is cut to the header and the payload once the compressed size has
// been checked; bytes after them are not part of the container. The working buffer comes
// from input's allocator; when it cannot be had, std::bad_alloc leaves the function (the
// framework's out-of-memory condition).
bool UnpackSqueezed(ByteVector& input, ByteVector& output, oxa::ITracer* tracer);

}  // namespace packed_io
