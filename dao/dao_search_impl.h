#pragma once

#include <boost/shared_ptr.hpp>

#include "dao/idao_search.h"

namespace vlt::dao {

// The search object: every Search starts a new operation over the object's data-access
// object (its own connection, made by CreateDaoSearch). Operations whose walks overlap
// share that connection; the business layer makes a new search object for every search.
class DaoSearchImpl : public IDaoSearch {
public:
    explicit DaoSearchImpl(boost::shared_ptr<IDao> dao);

    boost::shared_ptr<IAsyncSearchOperation> Search(const std::string& text, std::uint32_t options,
                                                    std::uint32_t categories, ISearchListener* listener) override;

private:
    boost::shared_ptr<IDao> m_dao;
};

}  // namespace vlt::dao
