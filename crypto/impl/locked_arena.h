#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vlt::crypto {

// Page-locked memory for secrets.
//
// Locking each small block on its own does not work on Linux: locks do not nest, so the
// munlock of one block unlocks the whole page that other secrets still share, and the
// per-process lock limit (RLIMIT_MEMLOCK) is small. The arena therefore maps chunks of
// whole pages, locks each chunk once when it is mapped, excludes it from core dumps, and
// hands out blocks from it. A freed block is wiped over its whole size at once; it stays
// locked because the chunk stays locked.
//
// When the system refuses the lock (limit reached, no permission), the chunk is used
// unlocked: secrets are still wiped and kept out of core dumps. The refusal is noted once,
// in a flag that LockingRefused() reads; the note carries no secret.
//
// Blocks larger than a quarter of a chunk get a mapping of their own, which is wiped and
// unmapped when freed. Standard chunks are kept for the life of the arena.
class LockedArena {
public:
    // Locks [address, address + size); returns true when the memory is now locked.
    using LockFunction = bool (*)(void* address, std::size_t size);

    static constexpr std::size_t kChunkSize = 64 * 1024;
    static constexpr std::size_t kAlignment = 16;

    // lock: how chunks are locked; the process-wide arena uses mlock. Tests pass a
    // function that refuses, to exercise the fallback.
    explicit LockedArena(LockFunction lock = nullptr, std::size_t chunkSize = kChunkSize);
    ~LockedArena();
    LockedArena(const LockedArena&) = delete;
    LockedArena& operator=(const LockedArena&) = delete;

    // The arena behind every SafeAllocator of the process; never destroyed.
    static LockedArena& Instance();

    // A block of at least size bytes (at least 1), aligned to kAlignment.
    // Throws std::bad_alloc when no memory can be mapped.
    void* Allocate(std::size_t size);

    // Wipes the whole block as allocated and returns it to the arena. A null pointer is
    // ignored; a pointer that the arena did not hand out ends the process.
    void Deallocate(void* block) noexcept;

    // The usable size of a block handed out by Allocate (its rounded size); 0 for null.
    std::size_t BlockSize(const void* block) const;

    // True once any mapping of this arena could not be locked.
    bool LockingRefused() const noexcept;

    // True when the block lies in a mapping that is locked in memory.
    bool IsLocked(const void* block) const;

private:
    struct Mapping {
        std::size_t size = 0;
        bool locked = false;
        bool dedicated = false;
    };

    std::uintptr_t MapChunk(std::size_t size, bool dedicated);
    void UnmapChunk(std::uintptr_t start);
    const Mapping* FindMapping(std::uintptr_t address, std::uintptr_t* start) const;
    void InsertFree(std::uintptr_t address, std::size_t size);
    void EraseFree(std::uintptr_t address, std::size_t size);

    LockFunction m_lock;
    std::size_t m_chunkSize;
    mutable std::mutex m_mutex;
    std::map<std::uintptr_t, Mapping> m_mappings;                 // start -> mapping
    std::map<std::uintptr_t, std::size_t> m_freeByAddress;        // free block -> size
    std::set<std::pair<std::size_t, std::uintptr_t>> m_freeBySize;
    std::unordered_map<std::uintptr_t, std::size_t> m_used;       // handed out -> size
    bool m_lockingRefused = false;
};

}  // namespace vlt::crypto
