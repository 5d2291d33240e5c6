#include "dao/database.h"

#include "dao/dao_exceptions.h"

namespace vlt::dao {

boost::shared_ptr<Database> Database::LockConnection(const ConnectionList& list) {
    return LockConnection(list.at(0));
}

boost::shared_ptr<Database> Database::LockConnection(const boost::weak_ptr<Database>& reference) {
    boost::shared_ptr<Database> connection = reference.lock();
    if (!connection) throw DaoAccessViolationException();
    return connection;
}

}  // namespace vlt::dao
