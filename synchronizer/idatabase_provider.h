// The synchronizer's only way into the vault: the vault side implements IDatabaseProvider
// (the business logic's database provider) and hands it to the synchronizer, which runs
// every change of vault records through Update and hears of the vault's own changes through
// the IDatabaseChangeEvent it subscribes. Plain interfaces shared through boost::shared_ptr
// or held as plain pointers; not framework objects.
#pragma once

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "dao/idao.h"

namespace vlt::sync_db {

// What Update answers.
namespace database_update_result {
enum Type : std::uint32_t {
    Succeeded = 0,             // the function ran to its end
    DatabaseInaccessible = 1,  // the vault is locked: nothing ran
    DatabaseLocked = 2,        // another party holds the data-access lock: nothing ran
    DatabaseError = 3,         // the data-access layer failed
};
}  // namespace database_update_result

// Told of every change that the vault's own users make to its data.
class IDatabaseChangeEvent {
public:
    virtual ~IDatabaseChangeEvent() = default;
    virtual void OnDatabaseChanged() = 0;
};

class IDatabaseProvider {
public:
    // A change of vault records, given the data-access object to work on.
    using Function = boost::function<void(const boost::shared_ptr<vlt::dao::IDao>&)>;

    virtual ~IDatabaseProvider() = default;

    // Runs function once under the data-access lock, inside one data-access transaction.
    // Exceptions of the function itself reach the caller unchanged.
    virtual database_update_result::Type Update(const Function& function) = 0;
    // Keeps handler (not owned) as the one receiver of change notices, replacing any other.
    virtual void Subscribe(IDatabaseChangeEvent* handler) = 0;
    // Drops the receiver; a notice being delivered is waited for.
    virtual void Unsubscribe() = 0;
    // Tells the receiver, when there is one, that the vault's data changed.
    virtual void NotifyDatabaseChanged() = 0;
};

}  // namespace vlt::sync_db
