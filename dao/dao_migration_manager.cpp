#include "dao/dao_migration_manager.h"

#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "dao/migration_identity_strategy.h"
#include "dao/migration_strategy.h"
#include "dao/run_in_transaction.h"

namespace vlt::dao {

DaoMigrationManagerImpl::DaoMigrationManagerImpl(boost::shared_ptr<IDao> dao) : m_dao(std::move(dao)) {}

void DaoMigrationManagerImpl::Migrate(int version) {
    RunInTransaction(*m_dao, [&] {
        const std::vector<boost::shared_ptr<BasicMigrationStrategy>> strategies = {
            boost::make_shared<MigrationIdentityStrategy>(m_dao),
        };
        for (const boost::shared_ptr<BasicMigrationStrategy>& strategy : strategies) {
            strategy->Migrate(version);
        }
    });
}

boost::shared_ptr<IDaoMigrationManager> CreateDaoMigrationManager(const boost::shared_ptr<IDao>& dao) {
    return boost::make_shared<DaoMigrationManagerImpl>(dao->CreateConnection());
}

}  // namespace vlt::dao
