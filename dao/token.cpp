#include "dao/token.h"

#include <boost/make_shared.hpp>

namespace vlt::dao {

// Buffer's copy constructor allocates exactly the source's size from the locked arena.
TokenImpl::TokenImpl(const vlt::crypto::Buffer& value) : value_(value) {}

vlt::crypto::Buffer TokenImpl::GetValue() const {
    return value_;
}

boost::shared_ptr<IToken> CreateToken(const vlt::crypto::Buffer& value) {
    return boost::make_shared<TokenImpl>(value);
}

}  // namespace vlt::dao
