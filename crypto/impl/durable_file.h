#pragma once

#include <cstddef>
#include <string>

#include "crypto/impl/buffer.h"

namespace vlt::crypto::sqlite {

// Plain POSIX file operations of the side file, with the durability the vault needs:
// a file is replaced by writing a temporary file beside it, syncing it, renaming it over
// the target and syncing the folder (the syncs are the framework's, oxa/posix/durable_file.h).
// Beyond the framework's replacement, the side file needs a lock that travels with the new
// file and a creation that never replaces. Failures throw SQLite3Exception with the
// engine's I/O result codes.

// Reads up to maxBytes from the start of path into content. Returns false, leaving content
// empty, when the file does not exist; other failures throw 14 (cannot open) or 266 (read).
bool ReadFileHead(const std::string& path, std::size_t maxBytes, Buffer& content);

// An exclusive advisory lock (flock) on one file, held while the object holds it. Locks of
// separate opens conflict also within one process.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    void Release();
    // Takes over an open descriptor that already holds the lock.
    void Adopt(int fd);

private:
    int m_fd = -1;
};

// Replaces path whole with content (mode 0600): temporary file, fsync, rename, fsync of
// the folder. With lock, the new file is locked before it appears under path and lock
// holds it afterwards.
void ReplaceFileDurably(const std::string& path, const Buffer& content, FileLock* lock = nullptr);

// Creates path with content like ReplaceFileDurably, but never replaces an existing file:
// returns false, leaving it alone, when path already exists.
bool CreateFileDurably(const std::string& path, const Buffer& content);

// Waits until no one else holds path's lock and takes it. Returns false when path does
// not exist (also when it went away while waiting).
bool WaitForFileLock(const std::string& path, FileLock& lock);

// Renames from over to and syncs the folder (10 when from is missing or the rename fails).
void RenameDurably(const std::string& from, const std::string& to);

// Removes path when it exists and syncs the folder.
void RemoveDurably(const std::string& path);

}  // namespace vlt::crypto::sqlite
