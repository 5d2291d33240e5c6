#include "crypto/impl/locked_arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include <openssl/crypto.h>

namespace vlt::crypto {
namespace {

bool LockWithMlock(void* address, std::size_t size) {
    return ::mlock(address, size) == 0;
}

std::size_t PageSize() {
    static const std::size_t size = [] {
        const long value = ::sysconf(_SC_PAGESIZE);
        return value > 0 ? static_cast<std::size_t>(value) : std::size_t{4096};
    }();
    return size;
}

std::size_t RoundUp(std::size_t value, std::size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// A wipe that the compiler may not drop.
void Wipe(void* address, std::size_t size) {
    OPENSSL_cleanse(address, size);
}

}  // namespace

LockedArena::LockedArena(LockFunction lock, std::size_t chunkSize)
    : m_lock(lock != nullptr ? lock : &LockWithMlock), m_chunkSize(RoundUp(chunkSize, PageSize())) {}

LockedArena::~LockedArena() {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (auto& [start, mapping] : m_mappings) {
        Wipe(reinterpret_cast<void*>(start), mapping.size);
        if (mapping.locked) {
            ::munlock(reinterpret_cast<void*>(start), mapping.size);
        }
        ::munmap(reinterpret_cast<void*>(start), mapping.size);
    }
}

LockedArena& LockedArena::Instance() {
    // Never destroyed: secrets may be released by static destructors of other units.
    static LockedArena* arena = new LockedArena();
    return *arena;
}

std::uintptr_t LockedArena::MapChunk(std::size_t size, bool dedicated) {
    void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        throw std::bad_alloc();
    }
#ifdef MADV_DONTDUMP
    ::madvise(address, size, MADV_DONTDUMP);
#endif
    Mapping mapping;
    mapping.size = size;
    mapping.dedicated = dedicated;
    mapping.locked = m_lock(address, size);
    if (!mapping.locked) {
        // Keep working with unlocked memory; the refusal is noted once.
        m_lockingRefused = true;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    m_mappings.emplace(start, mapping);
    return start;
}

void LockedArena::UnmapChunk(std::uintptr_t start) {
    auto it = m_mappings.find(start);
    if (it == m_mappings.end()) {
        return;
    }
    if (it->second.locked) {
        ::munlock(reinterpret_cast<void*>(start), it->second.size);
    }
    ::munmap(reinterpret_cast<void*>(start), it->second.size);
    m_mappings.erase(it);
}

const LockedArena::Mapping* LockedArena::FindMapping(std::uintptr_t address, std::uintptr_t* start) const {
    auto it = m_mappings.upper_bound(address);
    if (it == m_mappings.begin()) {
        return nullptr;
    }
    --it;
    if (address >= it->first + it->second.size) {
        return nullptr;
    }
    if (start != nullptr) {
        *start = it->first;
    }
    return &it->second;
}

void LockedArena::InsertFree(std::uintptr_t address, std::size_t size) {
    m_freeByAddress.emplace(address, size);
    m_freeBySize.emplace(size, address);
}

void LockedArena::EraseFree(std::uintptr_t address, std::size_t size) {
    m_freeByAddress.erase(address);
    m_freeBySize.erase({size, address});
}

void* LockedArena::Allocate(std::size_t size) {
    if (size == 0) {
        size = 1;
    }
    if (size > (std::size_t{1} << 48)) {
        throw std::bad_alloc();
    }
    const std::size_t rounded = RoundUp(size, kAlignment);
    std::lock_guard<std::mutex> guard(m_mutex);

    if (rounded > m_chunkSize / 4) {
        // Large blocks get whole pages of their own, released to the system when freed.
        const std::uintptr_t start = MapChunk(RoundUp(rounded, PageSize()), true);
        m_used.emplace(start, RoundUp(rounded, PageSize()));
        return reinterpret_cast<void*>(start);
    }

    auto fit = m_freeBySize.lower_bound({rounded, 0});
    if (fit == m_freeBySize.end()) {
        const std::uintptr_t start = MapChunk(m_chunkSize, false);
        InsertFree(start, m_chunkSize);
        fit = m_freeBySize.lower_bound({rounded, 0});
    }
    const std::size_t freeSize = fit->first;
    const std::uintptr_t address = fit->second;
    EraseFree(address, freeSize);
    if (freeSize > rounded) {
        InsertFree(address + rounded, freeSize - rounded);
    }
    m_used.emplace(address, rounded);
    return reinterpret_cast<void*>(address);
}

void LockedArena::Deallocate(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    auto address = reinterpret_cast<std::uintptr_t>(block);
    auto used = m_used.find(address);
    std::uintptr_t chunkStart = 0;
    const Mapping* mapping = FindMapping(address, &chunkStart);
    if (used == m_used.end() || mapping == nullptr) {
        // Freeing memory the arena never handed out means the heap is corrupt.
        std::abort();
    }
    std::size_t size = used->second;
    m_used.erase(used);
    Wipe(block, size);

    if (mapping->dedicated) {
        UnmapChunk(chunkStart);
        return;
    }

    // Merge with free neighbours inside the same chunk.
    const std::uintptr_t chunkEnd = chunkStart + mapping->size;
    auto next = m_freeByAddress.find(address + size);
    if (next != m_freeByAddress.end() && address + size < chunkEnd) {
        const std::size_t nextSize = next->second;
        EraseFree(address + size, nextSize);
        size += nextSize;
    }
    auto previous = m_freeByAddress.lower_bound(address);
    if (previous != m_freeByAddress.begin() && address > chunkStart) {
        --previous;
        if (previous->first + previous->second == address) {
            const std::uintptr_t previousAddress = previous->first;
            const std::size_t previousSize = previous->second;
            EraseFree(previousAddress, previousSize);
            address = previousAddress;
            size += previousSize;
        }
    }
    InsertFree(address, size);
}

std::size_t LockedArena::BlockSize(const void* block) const {
    if (block == nullptr) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    auto used = m_used.find(reinterpret_cast<std::uintptr_t>(block));
    return used == m_used.end() ? 0 : used->second;
}

bool LockedArena::LockingRefused() const noexcept {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lockingRefused;
}

bool LockedArena::IsLocked(const void* block) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    const Mapping* mapping = FindMapping(reinterpret_cast<std::uintptr_t>(block), nullptr);
    return mapping != nullptr && mapping->locked;
}

}  // namespace vlt::crypto
