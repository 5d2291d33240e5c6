#pragma once

namespace code_contracts {

// A pointer that must still be null is set; E is the level (require or invariant).
template <typename E>
class NotNullPointerException : public E {
public:
    using E::E;
};

}  // namespace code_contracts
