#include "dao/database.h"

#include "dao/dao_exceptions.h"

namespace vlt::dao {

boost::shared_ptr<Database> Database::LockConnection(const ConnectionList& list) {
    boost::shared_ptr<Database> connection = list.at(0).lock();
    if (!connection) throw DaoAccessViolationException();
    return connection;
}

}  // namespace vlt::dao
