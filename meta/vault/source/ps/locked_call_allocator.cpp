#include "locked_call_allocator.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "crypto/impl/locked_arena.h"

namespace vlt::meta {

LockedCallAllocator& LockedCallAllocator::Instance() noexcept {
    static LockedCallAllocator instance;
    return instance;
}

oxa::result_t LockedCallAllocator::QueryInterface(oxa::iid_t iid, void** out) noexcept {
    if (!out) return oxa::eInvalidArgument;
    if (iid == 0 || iid == oxa::iid_of<oxa::IAllocator>) {
        *out = static_cast<oxa::IAllocator*>(this);
        return oxa::sOk;
    }
    *out = nullptr;
    return oxa::eNoInterface;
}

void* LockedCallAllocator::Allocate(std::uint32_t size) noexcept {
    try {
        return vlt::crypto::LockedArena::Instance().Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* LockedCallAllocator::Reallocate(void* p, std::uint32_t size) noexcept {
    if (!p) return Allocate(size);
    if (size == 0) {
        Free(p);
        return nullptr;
    }
    void* moved = Allocate(size);
    if (!moved) return nullptr;
    const std::size_t held = vlt::crypto::LockedArena::Instance().BlockSize(p);
    std::memcpy(moved, p, std::min<std::size_t>(held, size));
    Free(p);
    return moved;
}

void LockedCallAllocator::Free(void* p) noexcept { vlt::crypto::LockedArena::Instance().Deallocate(p); }

}  // namespace vlt::meta
