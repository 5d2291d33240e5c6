#pragma once

namespace vlt::crypto::sqlite {

// The engine's memory allocator for the vault: every block the engine takes (its page cache
// among them, which holds decrypted pages) comes from the process's page-locked arena and
// is wiped over its whole size when freed or moved by a reallocation. Each block carries
// an 8-byte header with its usable size.
void* SecureMalloc(int size);
void SecureFree(void* block);
void* SecureRealloc(void* block, int size);
int SecureSize(void* block);
int SecureRoundup(int size);
int SecureInit(void* appData);
void SecureShutdown(void* appData);

// Registers the allocator with the engine's global configuration. Only possible before the
// engine initialises itself; later calls return the engine's refusal. Once registered,
// further calls return 0.
int InstallSecureAllocator() noexcept;

}  // namespace vlt::crypto::sqlite
