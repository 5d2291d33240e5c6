// The frame of the entity contexts' methods that answer their operation's result unchanged:
// the database that the method took from its distributor, or 0x8000006a when there is none
// (no vault open, or no transaction open for a method that changes or validates). Nothing
// is caught: exceptions leave the method as they are.
#pragma once

#include <utility>

#include <boost/shared_ptr.hpp>

#include "oxa/rtl/result_codes.h"

namespace vlt::bl {

// operation(database) when database is set, else 0x8000006a.
template <class Database, class Operation>
oxa::result_t RunOnDatabase(const boost::shared_ptr<Database>& database, Operation&& operation) {
    if (!database) return oxa::eInvalidState;
    return std::forward<Operation>(operation)(database);
}

}  // namespace vlt::bl
