#pragma once

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "dao/iasync_search_operation.h"
#include "dao/search_types.h"

namespace vlt::dao {

class IDao;

// The record search: finds the vault entries whose visible text contains a text. It runs no
// query on the text: it walks the GUID listings of the record databases, loads every listed
// entry and tests its name and, for some kinds, one more field (see dao/search_strategies.h).
class IDaoSearch {
public:
    virtual ~IDaoSearch() = default;

    // Starts a new search for text (UTF-8) with the SearchOptions bits options over the
    // SearchCategories bits categories, and returns the running operation. listener may be
    // null; when set, it must outlive the operation's walk. An empty text finds nothing.
    // Fails only when the operation cannot be started.
    virtual boost::shared_ptr<IAsyncSearchOperation> Search(const std::string& text, std::uint32_t options,
                                                            std::uint32_t categories, ISearchListener* listener) = 0;
};

// A search object over a data-access object of its own: a second connection to dao's vault
// file (dao->CreateConnection()), so that the walk reads while the rest of the system goes
// on using dao. DaoExclusiveLockException while any connection of the file holds the
// exclusive lock; std::logic_error "Null pointer argument" without a dao.
boost::shared_ptr<IDaoSearch> CreateDaoSearch(const boost::shared_ptr<IDao>& dao);

}  // namespace vlt::dao
