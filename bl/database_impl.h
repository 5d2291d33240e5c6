#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "bl/idao_provider.h"
#include "bl/idatabase.h"
#include "bl/idatabase_context_impl.h"
#include "bl/isynchronization_context_impl.h"
#include "bl/key_value_storage_manager.h"
#include "crypto/impl/buffer.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/object.h"
#include "oxa/rtl/service_strategy.h"

namespace vlt::bl {

// The key under which an interrupted password change is remembered ("true" from the start
// of a change until both halves were tried).
inline constexpr const char* kIncompleteChangingPasswordFlagKey = "IncompleteChangingPasswordFlagKey";

// How the database object makes its two halves: the local vault's context, and the cloud
// side's context over the local context's data-access provider. The library's own are
// CreateDatabaseContextImpl and CreateSynchronizationContextImpl; tests give stand-ins.
struct DatabaseHalvesMakers {
    std::function<oxa::objptr_t<IDatabaseContextImpl>(oxa::IServiceLocator*)> makeDatabaseContext;
    std::function<oxa::objptr_t<ISynchronizationContextImpl>(oxa::IServiceLocator*,
                                                                const boost::shared_ptr<IDaoProvider>&)>
        makeSynchronizationContext;

    static DatabaseHalvesMakers Library();
};

// The vault as its clients see it (IDatabase): the local vault behind the database context
// and the cloud copy behind the synchronization context, kept in step. It computes what
// exists and what is open from the two contexts at every call, unlocks both with one
// password, opens a password conflict when a password opens the cloud copy but not the
// local vault and resolves it, overwrites one half with the other, changes the password of
// both and makes both anew; it starts synchronization only when both halves are open and
// agree. The one flag it keeps in key-value storage notices a password change that was cut
// off at the next Unlock.
//
// Served by the vault module under class id 0x3ddbf40b as
// oxa::Object<DatabaseImpl, oxa::LocatorObjectFactory>; answers 0 and IDatabase, and
// IDatabaseImpl. Every IDatabase operation but CheckLocalDatabasePassword reports what
// escapes it at level 300 (ManageContextException) and answers a code.
//
// The object takes no lock: concurrent lifecycle operations are not serialised against each
// other; the two contexts guard their own state.
class DatabaseImpl : public IDatabase,
                     public IDatabaseImpl,
                     public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    static constexpr oxa::clsid_t kClsid = 0x3ddbf40bu;
    using creation_policy = oxa::LocatorObjectFactory;
    using interfaces = oxa::interface_list<IDatabase, IDatabaseImpl>;

    explicit DatabaseImpl(oxa::IServiceLocator* serviceLocator,
                          const DatabaseHalvesMakers& makers = DatabaseHalvesMakers::Library());

    // The framework's second construction step: FinalConstruct.
    oxa::result_t FinishConstruction() { return FinalConstruct(); }
    // Makes the two contexts and the storage manager and reads the flag: 0, or 0x8000004b
    // (traced) when a context cannot be made, the storage cannot be reached or the stored
    // flag is neither "true", "false" nor empty.
    oxa::result_t FinalConstruct();

    // IDatabase
    oxa::result_t Initialize(const oxa::string16_t& path) override;
    oxa::result_t GetDatabaseAvailability(database_availability::Type& availability) override;
    oxa::result_t Lock() override;
    oxa::result_t Unlock(const vlt::crypto::SafeString8_t& password, UnlockingResult& result) override;
    oxa::result_t GetDatabaseUnlockingState(unlocking_state::Type& state) override;
    oxa::result_t ChangePassword(const vlt::crypto::SafeString8_t& newPassword) override;
    oxa::result_t CheckLocalDatabasePassword(const vlt::crypto::SafeString8_t& password) override;
    oxa::result_t OverwriteLocalDatabase() override;
    oxa::result_t OverwriteCloudDatabase() override;
    oxa::result_t RecreateDatabases(const vlt::crypto::SafeString8_t& newPassword) override;
    oxa::result_t GetDatabaseContext(IDatabaseContext** context) override;
    oxa::result_t GetSynchronizationContext(ISynchronizationContext** context) override;

    // IDatabaseImpl. A failure to read the unlocking state leaves as
    // oxa::CheckResultFailedException.
    bool TryMarkDatabaseAsNotSynchronized() override;

private:
    void CreateObjects();
    // Queries context for I into out: 0, or 0x8000004b (reported under operation) when the
    // query fails.
    template <class I, class Context>
    oxa::result_t QueryContext(const oxa::objptr_t<Context>& context, I** out, const char* operation);
    // The unlocking state; a failure to compute it throws oxa::CheckResultFailedException.
    unlocking_state::Type UnlockingState();
    bool IsAllDatabasesUnlocked() { return UnlockingState() == unlocking_state::AllUnlocked; }
    bool IsConflictedState() const { return m_conflictedState.load() == 1; }
    bool IsReadyToWork() { return IsAllDatabasesUnlocked() && !IsConflictedState(); }
    // Whether the synchronization context can be reached and its switch is on.
    bool IsSynchronizationEnabled();
    // Keeps password as the cloud copy's and opens the conflict.
    void OpenConflict(const vlt::crypto::SafeString8_t& password);
    // Closes the conflict and frees the cloud copy's password.
    void CloseConflict();
    // Re-keys the local vault to the cloud copy's password; false leaves the conflict open.
    bool TryResolveConflict();
    bool TryOverwriteLocalDatabase();
    bool TryOverwriteCloudDatabase();
    // Starts the synchronizer when synchronization is on; then the vault must be ready to
    // work (require violation otherwise).
    void StartSynchronization();
    // Writes the flag under its key, in memory and in storage; whether it was stored.
    bool StoreIncompleteChangingPasswordFlag(bool value);

    DatabaseHalvesMakers m_makers;
    oxa::objptr_t<IDatabaseContextImpl> m_databaseContext;
    oxa::objptr_t<ISynchronizationContextImpl> m_synchronization;
    std::unique_ptr<helpers::KeyValueStorageManager> m_keyValueStorageManager;
    // Empty whenever no conflict is open; page-locked and wiped when freed.
    vlt::crypto::SafeString8_t m_cloudDatabasePassword;
    std::atomic<std::uint32_t> m_conflictedState{0};
    bool m_incompleteChangingPasswordFlag = false;
};

}  // namespace vlt::bl
