#include "bl/account_group_context_impl.h"

#include <vector>

#include "bl/account_base_operations_impl.h"
#include "bl/base_operations.h"
#include "bl/guid_conversion.h"
#include "bl/plain_context_frame.h"
#include "bl/validation_helper.h"
#include "bl/validation_key_paths.h"
#include "dao/iaccounts_database.h"
#include "dao/vault_schema.h"
#include "validator/iaccounts_validator.h"

namespace vlt::bl {

namespace {

using DatabasePtr = boost::shared_ptr<vlt::dao::IAccountsDatabase>;
namespace validation_helpers = entity::validation::helpers;

// The methods of one kind of account group, over its entity operations; RootGroup gives the
// kind's root group.
template <class TGroupOperations, const vlt::dao::Guid& (*RootGroup)()>
struct AccountGroups {
    using Groups = helpers::BaseOperations<TGroupOperations>;
    using Entity = typename TGroupOperations::EntityType;

    static oxa::result_t GetAll(IDatabaseDistributor& distributor, oxa::types::vector_t<Entity>& groups) {
        return RunOnDatabase(distributor.GetCurrentAccountsDatabase(),
                             [&](const DatabasePtr& database) { return Groups::GetAllEntities(database, groups); });
    }

    static oxa::result_t Get(IDatabaseDistributor& distributor, const oxa::guid_t& groupGuid, Entity& group) {
        return RunOnDatabase(distributor.GetCurrentAccountsDatabase(), [&](const DatabasePtr& database) {
            return Groups::GetEntity(database, groupGuid, group);
        });
    }

    static oxa::result_t Add(IDatabaseDistributor& distributor, Entity& group) {
        return RunOnDatabase(distributor.GetTransactionAccountsDatabase(),
                             [&](const DatabasePtr& database) { return Groups::AddEntity(database, group); });
    }

    static oxa::result_t Update(IDatabaseDistributor& distributor, const Entity& group) {
        return RunOnDatabase(distributor.GetTransactionAccountsDatabase(),
                             [&](const DatabasePtr& database) { return Groups::UpdateEntity(database, group); });
    }

    static oxa::result_t Remove(IDatabaseDistributor& distributor, const oxa::guid_t& groupGuid) {
        return RunOnDatabase(distributor.GetTransactionAccountsDatabase(), [&](const DatabasePtr& database) {
            if (helpers::ToDaoGuid(groupGuid) == RootGroup()) return oxa::eInvalidArgument;
            return Groups::RemoveEntity(database, groupGuid);
        });
    }

    // The name's result is reset to 0 with the validator's policy for the name, then each
    // finding about the name sets it (the last one holds); 1 when the validator reported
    // anything at all.
    static oxa::result_t Validate(IDatabaseDistributor& distributor, const oxa::guid_t& groupGuid,
                                  entity::validation::GroupValidationResult& result) {
        return RunOnDatabase(distributor.GetTransactionAccountsDatabase(), [&](const DatabasePtr& database) {
            const auto group = TGroupOperations::GetEntityDaoRecord(database, helpers::ToDaoGuid(groupGuid));
            if (!group) return oxa::eNotFound;
            const boost::shared_ptr<vlt::validator::IAccountsValidator> validator = distributor.GetAccountsValidator();
            if (!validator) return oxa::eFail;
            const std::vector<vlt::validator::FieldValidationResult> findings = validator->Validate(group);
            result.name.validationResult = entity::validation::entity_validation_result::Valid;
            result.name.policy = validation_helpers::GetFieldPolicy(validator, group, &validation_helpers::NameKeyPath);
            for (const vlt::validator::FieldValidationResult& finding : findings) {
                if (validation_helpers::IsResultForNameField(finding))
                    result.name.validationResult = validation_helpers::ConvertValidationResult(finding.validationResult);
            }
            return findings.empty() ? oxa::sOk : oxa::sFalse;
        });
    }
};

using WebGroups = AccountGroups<helpers::WebAccountGroupEntityOperations, &vlt::dao::RootWebAccountGroupGuid>;
using AppGroups = AccountGroups<helpers::AppAccountGroupEntityOperations, &vlt::dao::RootAppAccountGroupGuid>;

}  // namespace

// ---- web account groups ----

WebAccountGroupContextImpl::WebAccountGroupContextImpl(oxa::IServiceLocator* serviceLocator)
    : ContextBase<IWebAccountGroupContext, WebAccountGroupContextImpl>(serviceLocator) {}

oxa::result_t WebAccountGroupContextImpl::GetAllWebAccountGroups(
    oxa::types::vector_t<entity::WebAccountGroupEntity>& groups) {
    return WebGroups::GetAll(*GetDatabaseDistributor(), groups);
}

oxa::result_t WebAccountGroupContextImpl::GetWebAccountGroup(const oxa::guid_t& groupGuid,
                                                             entity::WebAccountGroupEntity& group) {
    return WebGroups::Get(*GetDatabaseDistributor(), groupGuid, group);
}

oxa::result_t WebAccountGroupContextImpl::AddWebAccountGroup(entity::WebAccountGroupEntity& group) {
    return WebGroups::Add(*GetDatabaseDistributor(), group);
}

oxa::result_t WebAccountGroupContextImpl::UpdateWebAccountGroup(const entity::WebAccountGroupEntity& group) {
    return WebGroups::Update(*GetDatabaseDistributor(), group);
}

oxa::result_t WebAccountGroupContextImpl::RemoveWebAccountGroup(const oxa::guid_t& groupGuid) {
    return WebGroups::Remove(*GetDatabaseDistributor(), groupGuid);
}

oxa::result_t WebAccountGroupContextImpl::ValidateWebAccountGroup(const oxa::guid_t& groupGuid,
                                                                  entity::validation::GroupValidationResult& result) {
    return WebGroups::Validate(*GetDatabaseDistributor(), groupGuid, result);
}

// ---- application account groups ----

AppAccountGroupContextImpl::AppAccountGroupContextImpl(oxa::IServiceLocator* serviceLocator)
    : ContextBase<IAppAccountGroupContext, AppAccountGroupContextImpl>(serviceLocator) {}

oxa::result_t AppAccountGroupContextImpl::GetAllAppAccountGroups(
    oxa::types::vector_t<entity::AppAccountGroupEntity>& groups) {
    return AppGroups::GetAll(*GetDatabaseDistributor(), groups);
}

oxa::result_t AppAccountGroupContextImpl::GetAppAccountGroup(const oxa::guid_t& groupGuid,
                                                             entity::AppAccountGroupEntity& group) {
    return AppGroups::Get(*GetDatabaseDistributor(), groupGuid, group);
}

oxa::result_t AppAccountGroupContextImpl::AddAppAccountGroup(entity::AppAccountGroupEntity& group) {
    return AppGroups::Add(*GetDatabaseDistributor(), group);
}

oxa::result_t AppAccountGroupContextImpl::UpdateAppAccountGroup(const entity::AppAccountGroupEntity& group) {
    return AppGroups::Update(*GetDatabaseDistributor(), group);
}

oxa::result_t AppAccountGroupContextImpl::RemoveAppAccountGroup(const oxa::guid_t& groupGuid) {
    return AppGroups::Remove(*GetDatabaseDistributor(), groupGuid);
}

oxa::result_t AppAccountGroupContextImpl::ValidateAppAccountGroup(const oxa::guid_t& groupGuid,
                                                                  entity::validation::GroupValidationResult& result) {
    return AppGroups::Validate(*GetDatabaseDistributor(), groupGuid, result);
}

}  // namespace vlt::bl
