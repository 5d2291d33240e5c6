#include "dao/vault_vfs.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "crypto/impl/sqlite3_exception.h"
#include "dao/secure_mem_methods.h"

namespace vlt::crypto::sqlite {

namespace {

// Private file-control operations of this layer (outside the engine's numbering).
constexpr int kFcntlAttachCodec = 0x564c5401;

// The size of the engine's first probe of the database header.
constexpr int kHeaderProbeSize = 100;

enum class Role { kPlain, kMain, kJournal };

struct VaultFile {
    sqlite3_file base;
    Role role;
    boost::shared_ptr<VaultPageCodec> codec;
    std::vector<unsigned char> cipher;  // one page of ciphertext, reused
    // Journal only: where the checksum of the page image last read or written through this
    // handle lies (-1: none), and that image's last ciphertext block, the base of its mask.
    sqlite3_int64 checksumAt;
    unsigned char imageLastBlock[16];
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + RealOffset()); }
    static constexpr std::size_t RealOffset() { return (sizeof(VaultFile) + 15) & ~std::size_t{15}; }
};

sqlite3_vfs* g_realVfs = nullptr;
sqlite3_vfs g_vaultVfs;
sqlite3_io_methods g_mainMethods;
sqlite3_io_methods g_journalMethods;
sqlite3_io_methods g_plainMethods;
bool g_registered = false;
std::mutex g_prepareMutex;

// Codec data of every vault connection (in-memory connections have no file to carry it).
std::mutex g_registryMutex;
std::map<std::pair<sqlite3*, int>, boost::shared_ptr<VaultPageCodec>>& Registry() {
    static auto* registry = new std::map<std::pair<sqlite3*, int>, boost::shared_ptr<VaultPageCodec>>();
    return *registry;
}

VaultFile* AsVault(sqlite3_file* file) { return reinterpret_cast<VaultFile*>(file); }

// ---- methods shared by all roles -------------------------------------------------------

int FileClose(sqlite3_file* file) {
    VaultFile* f = AsVault(file);
    sqlite3_file* real = f->Real();
    int rc = SQLITE_OK;
    if (real->pMethods) rc = real->pMethods->xClose(real);
    f->codec.~shared_ptr();
    f->cipher.~vector();
    return rc;
}

int FileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xTruncate(real, size);
}
int FileSync(sqlite3_file* file, int flags) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xSync(real, flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xFileSize(real, size);
}
int FileLock(sqlite3_file* file, int level) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xLock(real, level);
}
int FileUnlock(sqlite3_file* file, int level) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xUnlock(real, level);
}
int FileCheckReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xCheckReservedLock(real, out);
}
int FileSectorSize(sqlite3_file* file) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xSectorSize(real);
}
int FileDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xDeviceCharacteristics(real);
}

bool IsKeyPragma(const char* name) {
    static const char* const kNames[] = {"key", "hexkey", "textkey", "rekey", "hexrekey", "textrekey"};
    if (!name) return false;
    for (const char* candidate : kNames) {
        if (strcasecmp(name, candidate) == 0) return true;
    }
    return false;
}

int FileControl(sqlite3_file* file, int op, void* arg) {
    VaultFile* f = AsVault(file);
    if (op == kFcntlAttachCodec) {
        if (f->role != Role::kMain) return SQLITE_NOTFOUND;
        f->codec = *static_cast<boost::shared_ptr<VaultPageCodec>*>(arg);
        if (f->codec) f->cipher.assign(static_cast<std::size_t>(f->codec->GetPageSize()), 0);
        return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_PRAGMA) {
        char** args = static_cast<char**>(arg);
        if (IsKeyPragma(args[1])) return SQLITE_OK;  // handled: nothing happens
    }
    sqlite3_file* real = f->Real();
    return real->pMethods->xFileControl(real, op, arg);
}

// ---- files without a database role ---------------------------------------------------

int PlainRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xRead(real, out, amount, offset);
}
int PlainWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = AsVault(file)->Real();
    return real->pMethods->xWrite(real, data, amount, offset);
}

// ---- the vault file ------------------------------------------------------------------

int MainRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    VaultFile* f = AsVault(file);
    unsigned char* dst = static_cast<unsigned char*>(out);
    const boost::shared_ptr<VaultPageCodec>& codec = f->codec;
    if (!codec || !codec->GetKey(VaultPageCodec::kReadKey)) {
        // The engine reads the header once while it opens the file, before any key can be
        // set; it gets zeros and learns the page size later, from the decrypted page 1.
        if (offset == 0 && amount <= kHeaderProbeSize) {
            std::memset(dst, 0, static_cast<std::size_t>(amount));
            return SQLITE_OK;
        }
        return SQLITE_IOERR_READ;
    }
    if (amount <= 0 || offset < 0) return SQLITE_IOERR_READ;
    const sqlite3_int64 pageSize = codec->GetPageSize();
    sqlite3_file* real = f->Real();
    bool shortRead = false;
    try {
        const sqlite3_int64 end = offset + amount;
        for (sqlite3_int64 pageStart = (offset / pageSize) * pageSize; pageStart < end; pageStart += pageSize) {
            const sqlite3_int64 from = std::max(offset, pageStart);
            const sqlite3_int64 to = std::min(end, pageStart + pageSize);
            unsigned char* slice = dst + (from - offset);
            const int rc = real->pMethods->xRead(real, f->cipher.data(), static_cast<int>(pageSize), pageStart);
            if (rc == SQLITE_IOERR_SHORT_READ) {
                // A page beyond the end of the file (or a torn last page): zeros.
                std::memset(slice, 0, static_cast<std::size_t>(to - from));
                shortRead = true;
                continue;
            }
            if (rc != SQLITE_OK) return rc;
            const Buffer& plain =
                codec->DecryptAt(VaultPageCodec::kReadKey, f->cipher.data(), static_cast<std::uint32_t>(pageStart));
            std::memcpy(slice, plain.data() + (from - pageStart), static_cast<std::size_t>(to - from));
        }
    } catch (...) {
        // Wrong key or damaged page: the file is not a vault under this key.
        return SQLITE_NOTADB;
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int MainWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    VaultFile* f = AsVault(file);
    const boost::shared_ptr<VaultPageCodec>& codec = f->codec;
    if (!codec) return SQLITE_IOERR_WRITE;
    const sqlite3_int64 pageSize = codec->GetPageSize();
    if (amount <= 0 || offset < 0 || offset % pageSize != 0 || amount % pageSize != 0) {
        return SQLITE_IOERR_WRITE;  // only whole pages are ever stored
    }
    sqlite3_file* real = f->Real();
    const unsigned char* src = static_cast<const unsigned char*>(data);
    try {
        for (sqlite3_int64 done = 0; done < amount; done += pageSize) {
            const sqlite3_int64 at = offset + done;
            const Buffer& cipher =
                codec->EncryptAt(VaultPageCodec::kWriteKey, src + done, static_cast<std::uint32_t>(at));
            const int rc = real->pMethods->xWrite(real, cipher.data(), static_cast<int>(pageSize), at);
            if (rc != SQLITE_OK) return rc;
        }
    } catch (...) {
        return SQLITE_IOERR_WRITE;
    }
    return SQLITE_OK;
}

// ---- the rollback journal ------------------------------------------------------------

// A page image in the journal: page-size bytes right after a record's 4-byte page number.
// Records follow a sector-aligned header and are (page size + 8) bytes long, so their page
// images start 4 bytes past a multiple of 8; the headers start at multiples of the sector.
bool IsJournalPageImage(const VaultFile* f, int amount, sqlite3_int64 offset) {
    return f->codec && amount == f->codec->GetPageSize() && offset % 8 == 4;
}

// Notes where the checksum of the image at offset lies and the image's last ciphertext block.
void NoteImage(VaultFile* f, const unsigned char* cipher, int amount, sqlite3_int64 offset) {
    std::memcpy(f->imageLastBlock, cipher + amount - sizeof(f->imageLastBlock), sizeof(f->imageLastBlock));
    f->checksumAt = offset + amount;
}

// A record's checksum: the 4 bytes right after its page image. The engine computes it over
// the page's plaintext, so it is stored masked. The engine reads and writes a record's
// page image right before its checksum; a word in a place of the same shape that does not
// follow an image (the checksum seed 12 bytes into a later journal header) is its own
// bookkeeping and stays as it is.
bool IsJournalChecksum(const VaultFile* f, int amount, sqlite3_int64 offset) {
    return f->codec && amount == 4 && offset == f->checksumAt;
}

// The mask of the checksum that follows the noted image: a keyed function of the image's
// last ciphertext block.
int ChecksumMask(VaultFile* f, unsigned char mask[4]) {
    f->checksumAt = -1;
    try {
        f->codec->JournalMask(f->imageLastBlock, mask);
    } catch (...) {
        return SQLITE_IOERR;
    }
    return SQLITE_OK;
}

int JournalRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    VaultFile* f = AsVault(file);
    sqlite3_file* real = f->Real();
    const int rc = real->pMethods->xRead(real, out, amount, offset);
    if (rc != SQLITE_OK) return rc;
    if (IsJournalChecksum(f, amount, offset)) {
        unsigned char mask[4];
        const int maskRc = ChecksumMask(f, mask);
        if (maskRc != SQLITE_OK) return maskRc;
        for (int i = 0; i < 4; ++i) static_cast<unsigned char*>(out)[i] ^= mask[i];
        return SQLITE_OK;
    }
    if (!IsJournalPageImage(f, amount, offset)) return SQLITE_OK;
    NoteImage(f, static_cast<const unsigned char*>(out), amount, offset);
    try {
        const Buffer& plain = f->codec->DecryptAt(VaultPageCodec::kReadKey, static_cast<unsigned char*>(out),
                                                  static_cast<std::uint32_t>(offset));
        std::memcpy(out, plain.data(), plain.size());
    } catch (...) {
        return SQLITE_NOTADB;
    }
    return SQLITE_OK;
}

int JournalWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    VaultFile* f = AsVault(file);
    sqlite3_file* real = f->Real();
    if (!f->codec) {
        return SQLITE_IOERR_WRITE;  // no journal of a vault page without its key
    }
    if (IsJournalChecksum(f, amount, offset)) {
        unsigned char masked[4];
        const int maskRc = ChecksumMask(f, masked);
        if (maskRc != SQLITE_OK) return SQLITE_IOERR_WRITE;
        for (int i = 0; i < 4; ++i) masked[i] ^= static_cast<const unsigned char*>(data)[i];
        return real->pMethods->xWrite(real, masked, 4, offset);
    }
    if (!IsJournalPageImage(f, amount, offset)) return real->pMethods->xWrite(real, data, amount, offset);
    try {
        const Buffer& cipher = f->codec->EncryptAt(VaultPageCodec::kReadKey, static_cast<const unsigned char*>(data),
                                                   static_cast<std::uint32_t>(offset));
        NoteImage(f, cipher.data(), amount, offset);
        return real->pMethods->xWrite(real, cipher.data(), amount, offset);
    } catch (...) {
        return SQLITE_IOERR_WRITE;
    }
}

// ---- the layer -----------------------------------------------------------------------

int VfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    VaultFile* f = AsVault(file);
    f->base.pMethods = nullptr;
    const int type = flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB |
                              SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                              SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL);
    Role role = Role::kPlain;
    boost::shared_ptr<VaultPageCodec> codec;
    if (type == SQLITE_OPEN_MAIN_DB) {
        role = Role::kMain;
    } else if (type == SQLITE_OPEN_MAIN_JOURNAL) {
        role = Role::kJournal;
        sqlite3_file* mainFile = name ? sqlite3_database_file_object(name) : nullptr;
        if (mainFile && mainFile->pMethods == &g_mainMethods) codec = AsVault(mainFile)->codec;
    } else if (type != 0) {
        return SQLITE_CANTOPEN;  // temporary files would hold plaintext
    }
    sqlite3_file* real = f->Real();
    std::memset(real, 0, static_cast<std::size_t>(g_realVfs->szOsFile));
    const int rc = g_realVfs->xOpen(g_realVfs, name, real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (real->pMethods) real->pMethods->xClose(real);
        return rc;
    }
    f->role = role;
    f->checksumAt = -1;
    new (&f->codec) boost::shared_ptr<VaultPageCodec>(std::move(codec));
    new (&f->cipher) std::vector<unsigned char>();
    if (f->codec) f->cipher.assign(static_cast<std::size_t>(f->codec->GetPageSize()), 0);
    f->base.pMethods = role == Role::kMain ? &g_mainMethods : role == Role::kJournal ? &g_journalMethods : &g_plainMethods;
    return SQLITE_OK;
}

int VfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_realVfs->xDelete(g_realVfs, name, syncDir); }
int VfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_realVfs->xAccess(g_realVfs, name, flags, out);
}
int VfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_realVfs->xFullPathname(g_realVfs, name, size, out);
}
void* VfsDlOpen(sqlite3_vfs*, const char*) { return nullptr; }  // no extensions in the vault
void VfsDlError(sqlite3_vfs*, int size, char* out) {
    if (size > 0) std::snprintf(out, static_cast<std::size_t>(size), "%s", "extensions are not loaded");
}
void (*VfsDlSym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void VfsDlClose(sqlite3_vfs*, void*) {}
int VfsRandomness(sqlite3_vfs*, int size, char* out) { return g_realVfs->xRandomness(g_realVfs, size, out); }
int VfsSleep(sqlite3_vfs*, int micros) { return g_realVfs->xSleep(g_realVfs, micros); }
int VfsCurrentTime(sqlite3_vfs*, double* out) { return g_realVfs->xCurrentTime(g_realVfs, out); }
int VfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_realVfs->xGetLastError ? g_realVfs->xGetLastError(g_realVfs, size, out) : 0;
}
int VfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_realVfs->xCurrentTimeInt64(g_realVfs, out);
}

sqlite3_io_methods MakeMethods(int (*read)(sqlite3_file*, void*, int, sqlite3_int64),
                               int (*write)(sqlite3_file*, const void*, int, sqlite3_int64)) {
    sqlite3_io_methods methods{};
    methods.iVersion = 1;
    methods.xClose = FileClose;
    methods.xRead = read;
    methods.xWrite = write;
    methods.xTruncate = FileTruncate;
    methods.xSync = FileSync;
    methods.xFileSize = FileSize;
    methods.xLock = FileLock;
    methods.xUnlock = FileUnlock;
    methods.xCheckReservedLock = FileCheckReservedLock;
    methods.xFileControl = FileControl;
    methods.xSectorSize = FileSectorSize;
    methods.xDeviceCharacteristics = FileDeviceCharacteristics;
    return methods;
}

int RegisterLayer() {
    g_realVfs = sqlite3_vfs_find(nullptr);
    if (!g_realVfs) return SQLITE_ERROR;
    g_mainMethods = MakeMethods(MainRead, MainWrite);
    g_journalMethods = MakeMethods(JournalRead, JournalWrite);
    g_plainMethods = MakeMethods(PlainRead, PlainWrite);
    std::memset(&g_vaultVfs, 0, sizeof(g_vaultVfs));
    g_vaultVfs.iVersion = 2;
    g_vaultVfs.szOsFile = static_cast<int>(VaultFile::RealOffset()) + g_realVfs->szOsFile;
    g_vaultVfs.mxPathname = g_realVfs->mxPathname;
    g_vaultVfs.zName = kVaultVfsName;
    g_vaultVfs.xOpen = VfsOpen;
    g_vaultVfs.xDelete = VfsDelete;
    g_vaultVfs.xAccess = VfsAccess;
    g_vaultVfs.xFullPathname = VfsFullPathname;
    g_vaultVfs.xDlOpen = VfsDlOpen;
    g_vaultVfs.xDlError = VfsDlError;
    g_vaultVfs.xDlSym = VfsDlSym;
    g_vaultVfs.xDlClose = VfsDlClose;
    g_vaultVfs.xRandomness = VfsRandomness;
    g_vaultVfs.xSleep = VfsSleep;
    g_vaultVfs.xCurrentTime = VfsCurrentTime;
    g_vaultVfs.xGetLastError = VfsGetLastError;
    g_vaultVfs.xCurrentTimeInt64 = VfsCurrentTimeInt64;
    return sqlite3_vfs_register(&g_vaultVfs, 0);
}

}  // namespace

int PrepareVaultEngine() noexcept {
    std::lock_guard<std::mutex> lock(g_prepareMutex);
    if (g_registered) return SQLITE_OK;
    // The allocator must be in place before the engine initialises itself, which the
    // registration of the layer does.
    int rc = InstallSecureAllocator();
    if (rc != SQLITE_OK) return rc;
    rc = RegisterLayer();
    if (rc == SQLITE_OK) g_registered = true;
    return rc;
}

sqlite3_vfs* GetVaultVfs() noexcept {
    std::lock_guard<std::mutex> lock(g_prepareMutex);
    return g_registered ? &g_vaultVfs : nullptr;
}

void AttachCodecToConnection(sqlite3* db, int dbIndex, boost::shared_ptr<VaultPageCodec> codec) {
    if (!db || !codec) throw SQLite3Exception(kInvalidArguments);
    const char* schema = sqlite3_db_name(db, dbIndex);
    if (!schema) throw SQLite3Exception(kInvalidArguments);
    // An in-memory database has no file: the engine answers "not found" and the codec only
    // carries the salt, the providers and the key for the connection.
    const int rc = sqlite3_file_control(db, schema, kFcntlAttachCodec, &codec);
    if (rc != SQLITE_OK && rc != SQLITE_NOTFOUND) throw SQLite3Exception(rc);
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Registry()[{db, dbIndex}] = std::move(codec);
}

boost::shared_ptr<VaultPageCodec> FindCodec(sqlite3* db, int dbIndex) noexcept {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = Registry().find({db, dbIndex});
    return it == Registry().end() ? boost::shared_ptr<VaultPageCodec>() : it->second;
}

void DetachConnection(sqlite3* db) noexcept {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto& registry = Registry();
    for (auto it = registry.begin(); it != registry.end();) {
        if (it->first.first == db) {
            it = registry.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vlt::crypto::sqlite
