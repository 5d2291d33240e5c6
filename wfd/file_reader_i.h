// How web form detection reads its rule archive: a reader that its caller implements over
// the archive file. Form detection keeps its own position and, for each block, seeks to it
// and reads; it asks size for the length of the file. A failure is reported by throwing.
#pragma once

#include <cstdint>

namespace wfd {

class FileReaderI {
public:
    // The byte length of the file.
    virtual std::uint64_t size() = 0;
    // Moves to position, counted from the start of the file.
    virtual void seek(std::uint64_t position) = 0;
    // Reads up to count bytes into buffer; the number of bytes read.
    virtual std::uint32_t read(void* buffer, std::uint32_t count) = 0;
    virtual ~FileReaderI() = default;
};

}  // namespace wfd
