#pragma once

namespace code_contracts {

// A pointer that must not be null is null; E is the level (require or invariant).
template <typename E>
class NullPointerException : public E {
public:
    using E::E;
};

}  // namespace code_contracts
