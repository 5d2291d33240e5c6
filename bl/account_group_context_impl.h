#pragma once

#include "bl/context_base.h"
#include "bl/iapp_account_group_context.h"
#include "bl/iweb_account_group_context.h"

namespace vlt::bl {

// The contexts of the web account groups and of the application account groups (see
// IWebAccountGroupContext, IAppAccountGroupContext), twins that differ only in the kind of
// group: the database taken anew for every call, reads on the current database, changes and
// validations on the transaction's only; no trace and nothing caught.
//
// The root group of the kind, into which the accounts of removed groups move, cannot be
// removed (0x80000046): the record layer would mark every account and group below it
// deleted along with it.
class WebAccountGroupContextImpl : public ContextBase<IWebAccountGroupContext, WebAccountGroupContextImpl> {
public:
    explicit WebAccountGroupContextImpl(oxa::IServiceLocator* serviceLocator);

    oxa::result_t GetAllWebAccountGroups(oxa::types::vector_t<entity::WebAccountGroupEntity>& groups) override;
    oxa::result_t GetWebAccountGroup(const oxa::guid_t& groupGuid, entity::WebAccountGroupEntity& group) override;
    oxa::result_t AddWebAccountGroup(entity::WebAccountGroupEntity& group) override;
    oxa::result_t UpdateWebAccountGroup(const entity::WebAccountGroupEntity& group) override;
    oxa::result_t RemoveWebAccountGroup(const oxa::guid_t& groupGuid) override;
    oxa::result_t ValidateWebAccountGroup(const oxa::guid_t& groupGuid,
                                          entity::validation::GroupValidationResult& result) override;
};

class AppAccountGroupContextImpl : public ContextBase<IAppAccountGroupContext, AppAccountGroupContextImpl> {
public:
    explicit AppAccountGroupContextImpl(oxa::IServiceLocator* serviceLocator);

    oxa::result_t GetAllAppAccountGroups(oxa::types::vector_t<entity::AppAccountGroupEntity>& groups) override;
    oxa::result_t GetAppAccountGroup(const oxa::guid_t& groupGuid, entity::AppAccountGroupEntity& group) override;
    oxa::result_t AddAppAccountGroup(entity::AppAccountGroupEntity& group) override;
    oxa::result_t UpdateAppAccountGroup(const entity::AppAccountGroupEntity& group) override;
    oxa::result_t RemoveAppAccountGroup(const oxa::guid_t& groupGuid) override;
    oxa::result_t ValidateAppAccountGroup(const oxa::guid_t& groupGuid,
                                          entity::validation::GroupValidationResult& result) override;
};

}  // namespace vlt::bl
