// The allocator of the calls that carry the master password: its blocks come from the
// vault's locked memory (kept out of swap and core dumps) and are overwritten with zeros
// when they go back, so that the serialized request that holds the password leaves no
// copy in freed memory of the calling process.
#pragma once

#include <cstdint>

#include "oxa/iallocator.h"

namespace vlt::meta {

class LockedCallAllocator final : public oxa::IAllocator {
public:
    // The one instance of the module; it is not reference counted.
    static LockedCallAllocator& Instance() noexcept;

    std::uint32_t AddRef() noexcept override { return 1; }
    std::uint32_t Release() noexcept override { return 1; }
    // Answers 0 and IAllocator.
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override;

    // Null when the locked memory cannot grow.
    void* Allocate(std::uint32_t size) noexcept override;
    // Moves the content into a new block and wipes and frees the old one; null p allocates,
    // size 0 frees. On failure null, and p stays as it was.
    void* Reallocate(void* p, std::uint32_t size) noexcept override;
    // Wipes the whole block, then gives it back.
    void Free(void* p) noexcept override;

private:
    LockedCallAllocator() noexcept = default;
    ~LockedCallAllocator() = default;
};

}  // namespace vlt::meta
