#include "dao/secure_mem_methods.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "crypto/impl/locked_arena.h"

namespace vlt::crypto::sqlite {

namespace {

constexpr std::size_t kHeader = 8;
bool g_installed = false;

std::int64_t& HeaderOf(void* block) {
    return *reinterpret_cast<std::int64_t*>(static_cast<char*>(block) - kHeader);
}

}  // namespace

int SecureRoundup(int size) { return (size + 7) & ~7; }

void* SecureMalloc(int size) {
    if (size < 0) return nullptr;
    const std::size_t rounded = static_cast<std::size_t>(SecureRoundup(size));
    void* raw = nullptr;
    try {
        raw = LockedArena::Instance().Allocate(rounded + kHeader);
    } catch (...) {
        return nullptr;
    }
    void* block = static_cast<char*>(raw) + kHeader;
    HeaderOf(block) = static_cast<std::int64_t>(rounded);
    return block;
}

void SecureFree(void* block) {
    if (!block) return;
    // The arena wipes the whole block, header included, before it takes it back.
    LockedArena::Instance().Deallocate(static_cast<char*>(block) - kHeader);
}

void* SecureRealloc(void* block, int size) {
    if (!block) return SecureMalloc(size);
    void* moved = SecureMalloc(size);
    if (!moved) return nullptr;  // the old block stays valid
    const std::size_t keep = std::min(static_cast<std::size_t>(HeaderOf(block)), static_cast<std::size_t>(size));
    std::memcpy(moved, block, keep);
    SecureFree(block);  // the old copy is wiped
    return moved;
}

int SecureSize(void* block) { return block ? static_cast<int>(HeaderOf(block)) : 0; }

int SecureInit(void*) { return SQLITE_OK; }

void SecureShutdown(void*) {}

int InstallSecureAllocator() noexcept {
    if (g_installed) return SQLITE_OK;
    static const sqlite3_mem_methods kMethods = {SecureMalloc, SecureFree, SecureRealloc, SecureSize,
                                                 SecureRoundup, SecureInit, SecureShutdown, nullptr};
    const int rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods);
    if (rc == SQLITE_OK) g_installed = true;
    return rc;
}

}  // namespace vlt::crypto::sqlite
