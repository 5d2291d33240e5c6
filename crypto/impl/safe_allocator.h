#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>

#include "crypto/impl/locked_arena.h"

namespace vlt::crypto {

// The allocator of every container that holds a secret. Blocks come from the process-wide
// locked arena (locked against paging, left out of core dumps) and are wiped over their
// whole capacity when released, so a vector that grows leaves no copy of its old content
// behind in freed memory.
template <typename T>
class SafeAllocator {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    SafeAllocator() noexcept = default;
    template <typename U>
    SafeAllocator(const SafeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(LockedArena::Instance().Allocate(n * sizeof(T)));
    }

    void deallocate(T* p, std::size_t) noexcept {
        // The arena knows the block's full size and wipes all of it.
        LockedArena::Instance().Deallocate(p);
    }

    template <typename U>
    bool operator==(const SafeAllocator<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const SafeAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace vlt::crypto
