#pragma once

#include <boost/shared_ptr.hpp>

#include "dao/idao.h"
#include "dao/idao_migration_manager.h"

namespace vlt::dao {

// The migration manager over a data-access object of its own. Migrate builds its list of
// strategies afresh on every call (the identity strategy only) and runs them, in order, in
// one transaction of its data-access object: committed when all succeed, rolled back when
// one throws (the exception then propagates). It does not take the exclusive lock; the
// immediate transaction isolates its writes.
class DaoMigrationManagerImpl final : public IDaoMigrationManager {
public:
    explicit DaoMigrationManagerImpl(boost::shared_ptr<IDao> dao);

    void Migrate(int version) override;

private:
    const boost::shared_ptr<IDao> m_dao;
};

// A migration manager over a second connection to dao's vault file (dao's
// CreateConnection); raises what that raises, DaoExclusiveLockException among them while
// any connection of the file holds the exclusive lock.
boost::shared_ptr<IDaoMigrationManager> CreateDaoMigrationManager(const boost::shared_ptr<IDao>& dao);

}  // namespace vlt::dao
