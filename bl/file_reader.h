// vlt::bl::details::FileReader: the rule archive of web form detection read from an
// ordinary file, for the form-detection data version (wfd_info_impl.h).
#pragma once

#include <cstdint>

#include "oxa/posix/file.h"
#include "oxa/rtl/string.h"
#include "wfd/file_reader_i.h"

namespace vlt::bl::details {

class FileReader : public wfd::FileReaderI {
public:
    // Opens path for reading; a file that does not exist is created empty. A failing open
    // throws oxa::CheckResultFailedException with the mapped errno (0x80010102 for a
    // missing folder); a path with a NUL character in it is refused with 0x80000046.
    explicit FileReader(const oxa::string16_t& path);
    // Closes the file.
    ~FileReader() override = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The size of the file; 0 when it cannot be learnt.
    std::uint64_t size() override;
    // Moves to position; a position at or beyond the size moves to the end. A failing move
    // is not reported.
    void seek(std::uint64_t position) override;
    // One read of up to count bytes; the count read, 0 at the end and 0 on failure.
    std::uint32_t read(void* buffer, std::uint32_t count) override;

private:
    oxa::posix::File m_file;
};

}  // namespace vlt::bl::details
