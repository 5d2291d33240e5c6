#pragma once

namespace vlt::dao {

// Moves vault data from one record kind into others, all of it in one transaction.
class IDaoMigrationManager {
public:
    virtual ~IDaoMigrationManager() = default;

    // Runs every migration strategy with version; any failure rolls all of it back and
    // propagates. Nothing records that a migration has run.
    virtual void Migrate(int version) = 0;
};

}  // namespace vlt::dao
