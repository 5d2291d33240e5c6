// The base of the four per-kind validators: it implements the kind's interface I and holds
// the validator's own copy of the data-access handle, so the data-access object lives at
// least as long as the validator. The record databases are asked for anew in every call.
#pragma once

#include <boost/shared_ptr.hpp>

#include "dao/idao.h"

namespace vlt::validator {

template <class I>
class BaseEntriesValidatorImpl : public I {
public:
    explicit BaseEntriesValidatorImpl(boost::shared_ptr<vlt::dao::IDao> dao) : m_dao(std::move(dao)) {}

protected:
    const boost::shared_ptr<vlt::dao::IDao> m_dao;
};

}  // namespace vlt::validator
