#include "dao/dao_search_impl.h"

#include <stdexcept>
#include <utility>

#include <boost/make_shared.hpp>

#include "dao/async_search_operation_impl.h"
#include "dao/idao.h"

namespace vlt::dao {

DaoSearchImpl::DaoSearchImpl(boost::shared_ptr<IDao> dao) : m_dao(std::move(dao)) {}

boost::shared_ptr<IAsyncSearchOperation> DaoSearchImpl::Search(const std::string& text, std::uint32_t options,
                                                               std::uint32_t categories, ISearchListener* listener) {
    auto operation = boost::make_shared<AsyncSearchOperationImpl>(m_dao, text, options, categories, listener);
    operation->Start();
    return operation;
}

boost::shared_ptr<IDaoSearch> CreateDaoSearch(const boost::shared_ptr<IDao>& dao) {
    if (!dao) {
        throw std::logic_error("Null pointer argument");
    }
    return boost::make_shared<DaoSearchImpl>(dao->CreateConnection());
}

}  // namespace vlt::dao
