#include "bl/file_reader.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bl/check_result.h"

namespace vlt::bl::details {

FileReader::FileReader(const oxa::string16_t& path) {
    // The file is opened by its zero-terminated name: a NUL inside the path would open
    // another file than the one named.
    for (const char16_t c : path) {
        if (c == u'\0') VLT_BL_CHECK_RESULT(oxa::eInvalidArgument);
    }
    VLT_BL_CHECK_RESULT(m_file.Open(path, oxa::posix::File::kRead, oxa::posix::File::kOpenAlways));
}

std::uint64_t FileReader::size() {
    struct stat status;
    if (::fstat(m_file.Descriptor(), &status) != 0 || status.st_size < 0) return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

void FileReader::seek(std::uint64_t position) {
    if (position >= size()) {
        (void)::lseek(m_file.Descriptor(), 0, SEEK_END);
    } else {
        (void)::lseek(m_file.Descriptor(), static_cast<off_t>(position), SEEK_SET);
    }
}

std::uint32_t FileReader::read(void* buffer, std::uint32_t count) {
    ssize_t n;
    do {
        n = ::read(m_file.Descriptor(), buffer, count);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0u : static_cast<std::uint32_t>(n);
}

}  // namespace vlt::bl::details
