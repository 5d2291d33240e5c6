#pragma once

namespace code_contracts {

// A text that must not be empty is empty; E is the level (require or invariant).
template <typename E>
class StringIsEmptyException : public E {
public:
    using E::E;
};

}  // namespace code_contracts
