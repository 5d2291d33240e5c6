#pragma once

#include <utility>

#include <boost/shared_ptr.hpp>

#include "dao/idao.h"

namespace vlt::dao {

// One migration of vault data, run by the migration manager inside its transaction on the
// data-access object it was made with. Strategies are owned by boost::shared_ptr made with
// boost::make_shared, which destroys the concrete type.
class BasicMigrationStrategy {
public:
    explicit BasicMigrationStrategy(boost::shared_ptr<IDao> dao) : m_dao(std::move(dao)) {}
    BasicMigrationStrategy(const BasicMigrationStrategy&) = delete;
    BasicMigrationStrategy& operator=(const BasicMigrationStrategy&) = delete;

    virtual void Migrate(int version) = 0;

protected:
    ~BasicMigrationStrategy() = default;

    const boost::shared_ptr<IDao> m_dao;
};

}  // namespace vlt::dao
