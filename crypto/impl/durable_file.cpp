#include "crypto/impl/durable_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "crypto/impl/sqlite3_exception.h"
#include "oxa/posix/durable_file.h"

namespace vlt::crypto::sqlite {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    int Close() {
        int result = 0;
        if (m_fd >= 0) {
            result = ::close(m_fd);
            m_fd = -1;
        }
        return result;
    }

private:
    int m_fd;
};

void SyncFolderOf(const std::string& path) {
    if (oxa::Failed(oxa::posix::SyncFolderOf(path.c_str()))) {
        throw SQLite3Exception(kSqliteIoErrDirFsync);
    }
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t result = ::write(fd, data + written, size - written);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (result == 0) {
            return false;  // a write that makes no progress will never finish
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

}  // namespace

bool ReadFileHead(const std::string& path, std::size_t maxBytes, Buffer& content) {
    content.clear();
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT) {
            return false;
        }
        throw SQLite3Exception(kSqliteCantOpen);
    }
    content.resize(maxBytes);
    std::size_t got = 0;
    while (got < maxBytes) {
        const ssize_t result = ::read(file.Get(), content.data() + got, maxBytes - got);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            content.clear();
            throw SQLite3Exception(kSqliteIoErrRead);
        }
        if (result == 0) {
            break;
        }
        got += static_cast<std::size_t>(result);
    }
    content.resize(got);
    return true;
}

void FileLock::Release() {
    if (m_fd >= 0) {
        ::close(m_fd);  // closing the last descriptor of the open releases the lock
        m_fd = -1;
    }
}

void FileLock::Adopt(int fd) {
    Release();
    m_fd = fd;
}

bool WaitForFileLock(const std::string& path, FileLock& lock) {
    lock.Release();
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) {
                return false;
            }
            throw SQLite3Exception(kSqliteCantOpen);
        }
        FileDescriptor file(fd);
        while (::flock(file.Get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                throw SQLite3Exception(kSqliteIoErr);
            }
        }
        // The holder may have renamed or removed the file meanwhile: the lock counts only
        // when the name still refers to the locked file.
        struct stat locked {};
        struct stat named {};
        if (::fstat(file.Get(), &locked) != 0) {
            throw SQLite3Exception(kSqliteIoErr);
        }
        if (::stat(path.c_str(), &named) != 0) {
            if (errno == ENOENT) {
                return false;
            }
            throw SQLite3Exception(kSqliteIoErr);
        }
        if (locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            lock.Adopt(fd);
            (void)file.Release();
            return true;
        }
    }
}

namespace {

enum class Placement { Replace, CreateOnly };

// Writes content to a new temporary file beside path, syncs it and moves it into place.
// Returns false when placement is CreateOnly and path already exists.
bool WriteDurably(const std::string& path, const Buffer& content, FileLock* lock, Placement placement) {
    std::string pattern = path + "-tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp creates the file with mode 0600 and a name no other writer uses. The
    // descriptor is closed on exec: a child process that inherited it would hold the
    // pending side file's lock for as long as it runs.
    FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        throw SQLite3Exception(kSqliteCantOpen);
    }
    const std::string temporary(name.data());
    ::fchmod(file.Get(), S_IRUSR | S_IWUSR);
    std::int32_t failure = 0;
    if (lock != nullptr && ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        failure = kSqliteIoErr;  // nobody else knows this new file: the lock cannot be busy
    } else if (!WriteAll(file.Get(), content.data(), content.size())) {
        failure = kSqliteIoErrWrite;
    } else if (oxa::Failed(oxa::posix::SyncFileToDevice(file.Get()))) {
        failure = kSqliteIoErrFsync;
    }
    if (lock == nullptr && file.Close() != 0 && failure == 0) {
        failure = kSqliteIoErrWrite;
    }
    bool placed = false;
    if (failure == 0) {
        if (placement == Placement::Replace) {
            placed = ::rename(temporary.c_str(), path.c_str()) == 0;
            if (!placed) failure = kSqliteIoErr;
        } else {
            // link() never replaces: of two writers creating the same file, one wins.
            placed = ::link(temporary.c_str(), path.c_str()) == 0;
            if (!placed && errno != EEXIST) failure = kSqliteIoErr;
            ::unlink(temporary.c_str());
        }
    }
    if (failure != 0) {
        ::unlink(temporary.c_str());
        throw SQLite3Exception(failure);
    }
    if (!placed) {
        return false;
    }
    if (lock != nullptr) {
        lock->Adopt(file.Release());
    }
    SyncFolderOf(path);
    return true;
}

}  // namespace

void ReplaceFileDurably(const std::string& path, const Buffer& content, FileLock* lock) {
    WriteDurably(path, content, lock, Placement::Replace);
}

bool CreateFileDurably(const std::string& path, const Buffer& content) {
    return WriteDurably(path, content, nullptr, Placement::CreateOnly);
}

void RenameDurably(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw SQLite3Exception(kSqliteIoErr);
    }
    SyncFolderOf(to);
}

void RemoveDurably(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) {
            return;
        }
        throw SQLite3Exception(kSqliteIoErrDelete);
    }
    SyncFolderOf(path);
}

}  // namespace vlt::crypto::sqlite
