#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include <boost/shared_ptr.hpp>

#include "bl/dao_keeper.h"
#include "bl/dao_provider_impl.h"
#include "bl/entity_context_makers.h"
#include "bl/idao_accessor_provider.h"
#include "bl/idatabase_context.h"
#include "bl/idatabase_context_impl.h"
#include "dao/dao_events.h"
#include "dao/idao.h"
#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/service_strategy.h"
#include "oxa/rtl/string.h"

namespace vlt::bl {

// The vault as the business logic sees it: the path of the vault file, its data-access
// object while the vault is unlocked (the context is unlocked exactly while it holds one),
// the business-logic transaction, the counts of active entries and the entity contexts.
// It makes, and keeps for its lifetime, the data-access keeper and provider, the two
// translators of data-access events (subscribed to the data-access object while the vault
// is unlocked) and the entity contexts (which hold the database distributor).
//
// Built as oxa::Object<DatabaseContextImpl, oxa::SimpleObjectFactory> through
// CreateDatabaseContextImpl; answers 0 and IDatabaseContext, IDatabaseContextImpl and
// IDaoAccessorProvider (not IContextTransaction on its own).
//
// Locking: the recursive context mutex guards the data-access object and the path; it is
// held for the whole of SetDatabasePath, IsDatabaseFileExists, TryLock, Unlock,
// TryChangePassword, TryRecreateDatabase, CreateDaoAccessor and GetActiveEntitiesNumber
// (state events and subscriptions included) and briefly elsewhere; the entity-context
// getters and the transaction operations do not take it (the keeper's mutex orders the
// latter). Lock order: context mutex, then the keeper's or the provider's mutex.
class DatabaseContextImpl : public IDatabaseContext,
                            public IDatabaseContextImpl,
                            public IDaoAccessorProvider,
                            public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
public:
    using interfaces = oxa::interface_list<IDatabaseContext, IDatabaseContextImpl, IDaoAccessorProvider>;

    // Makes the keeper, the provider, the translators and the contexts that makers list.
    DatabaseContextImpl(oxa::IServiceLocator* serviceLocator, const EntityContextMakers& makers);
    ~DatabaseContextImpl();

    // IContextTransaction
    oxa::result_t BeginTransaction() override;
    oxa::result_t Commit() override;
    oxa::result_t Rollback() override;
    oxa::result_t HasChanges() override;

    // IDatabaseContext
    oxa::result_t GetSecureMemoContext(ISecureMemoContext** context) override;
    oxa::result_t GetSecureMemoGroupContext(ISecureMemoGroupContext** context) override;
    oxa::result_t GetIdentityContext(IIdentityContext** context) override;
    oxa::result_t GetWebAccountContext(IWebAccountContext** context) override;
    oxa::result_t GetWebAccountIconContext(IWebAccountIconContext** context) override;
    oxa::result_t GetWebAccountGroupContext(IWebAccountGroupContext** context) override;
    oxa::result_t GetAppAccountContext(IAppAccountContext** context) override;
    oxa::result_t GetAppAccountGroupContext(IAppAccountGroupContext** context) override;
    oxa::result_t GetActiveEntitiesNumber(ActiveEntitiesNumber* number) override;
    oxa::result_t GetSearchContext(ISearchContext** context) override;

    // IDatabaseContextImpl
    void SetDatabasePath(const oxa::string16_t& path) override;
    bool IsDatabaseFileExists() override;
    bool TryLock() override;
    bool CanUnlock(const vlt::crypto::SafeString8_t& password) override;
    database_unlocking_result::Type Unlock(const vlt::crypto::SafeString8_t& password) override;
    std::uint32_t GetContextState() override;
    bool TryChangePassword(const vlt::crypto::SafeString8_t& newPassword) override;
    bool TryRecreateDatabase(const vlt::crypto::SafeString8_t& password) override;
    boost::shared_ptr<IDaoProvider> GetDaoProvider() override;

    // IDaoAccessorProvider
    boost::shared_ptr<vlt::dao::IDaoAccessor> GetDaoAccessor() override;
    boost::shared_ptr<vlt::dao::IDaoAccessor> CreateDaoAccessor(const vlt::crypto::SafeString8_t& password) override;

private:
    // Makes the distributor and the entity contexts wired to it.
    void CreateContexts(const EntityContextMakers& makers);
    // Gives the keeper the data-access object and the provider an accessor over it.
    void PrepareDaoServices();
    // The data-access object over the vault file at the stored path, opened with password.
    boost::shared_ptr<vlt::dao::IDao> OpenDao(const vlt::crypto::SafeString8_t& password, const std::string& path);
    // The stored path in UTF-8 (std::bad_cast when it does not convert).
    std::string Utf8Path();
    // Tells the local-database-state listeners that the vault was unlocked or locked.
    void NotifyLocalDatabaseState(bool unlocked);
    // The context of kind queried for iid into out; 0x80000043 when the kind has none.
    oxa::result_t GetEntityContext(entity_context_kind::Type kind, oxa::iid_t iid, void** out);
    std::uint32_t GetActiveAccountsNumber();
    std::uint32_t GetActiveIdentitiesNumber();

    std::recursive_mutex m_mutex;
    boost::shared_ptr<vlt::dao::IDao> m_dao;
    boost::shared_ptr<helpers::DaoKeeper> m_daoKeeper;
    boost::shared_ptr<DaoProviderImpl> m_daoProvider;
    boost::shared_ptr<vlt::dao::IDaoLockEvents> m_lockEventTranslator;
    boost::shared_ptr<vlt::dao::IDaoDataChangedEvents> m_dataChangedDispatcher;
    oxa::string16_t m_localDatabasePath;
    std::array<oxa::objptr_t<oxa::IObject>, entity_context_kind::kCount> m_contexts;
};

// A new database context over serviceLocator (with the entity contexts that the library
// builds), as its IDatabaseContextImpl face holding one reference. A null locator is a
// require violation; a failed creation throws oxa::CheckResultFailedException with its code.
oxa::objptr_t<IDatabaseContextImpl> CreateDatabaseContextImpl(oxa::IServiceLocator* serviceLocator);
// The same with the given entity-context makers.
oxa::objptr_t<IDatabaseContextImpl> CreateDatabaseContextImpl(oxa::IServiceLocator* serviceLocator,
                                                              const EntityContextMakers& makers);

}  // namespace vlt::bl
