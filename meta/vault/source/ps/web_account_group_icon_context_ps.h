// Proxies and stubs of the web account group context (IWebAccountGroupContext, 0xd1c8dba8)
// and the web account icon context (IWebAccountIconContext, 0xc702c8e2).
#pragma once

#include "bl/iweb_account_group_context.h"
#include "bl/iweb_account_icon_context.h"
#include "entity_context_ps.h"
#include "oxa/rtl/variant.h"

namespace vlt::bl::IWebAccountGroupContext_PSDeclarations {

using namespace oxa::remoting;
using namespace vlt::bl::ps;
using entity::WebAccountGroupEntity;
using entity::validation::GroupValidationResult;

class IWebAccountGroupContext_Proxy : public ProxyFor<IWebAccountGroupContext> {
 public:
  oxa::result_t GetAllWebAccountGroups(oxa::types::vector_t<WebAccountGroupEntity>& groups) override {
    return CallMethod<0, ListInOut<WebAccountGroupEntity>>(groups);
  }
  oxa::result_t GetWebAccountGroup(const oxa::guid_t& groupGuid, WebAccountGroupEntity& group) override {
    return CallMethod<1, GuidIn, StructInOut<WebAccountGroupEntity>>(groupGuid, group);
  }
  oxa::result_t AddWebAccountGroup(WebAccountGroupEntity& group) override {
    return CallMethod<2, StructInOut<WebAccountGroupEntity>>(group);
  }
  oxa::result_t UpdateWebAccountGroup(const WebAccountGroupEntity& group) override {
    return CallMethod<3, StructIn<WebAccountGroupEntity>>(group);
  }
  oxa::result_t RemoveWebAccountGroup(const oxa::guid_t& groupGuid) override {
    return CallMethod<4, GuidIn>(groupGuid);
  }
  oxa::result_t ValidateWebAccountGroup(const oxa::guid_t& groupGuid, GroupValidationResult& result) override {
    return CallMethod<5, GuidIn, StructInOut<GroupValidationResult>>(groupGuid, result);
  }
};

class IWebAccountGroupContext_Stub : public StubBase<IWebAccountGroupContext> {
 public:
  using I = IWebAccountGroupContext;
  using methods = GroupContextMethods<WebAccountGroupEntity, &I::GetAllWebAccountGroups, &I::GetWebAccountGroup,
                                      &I::AddWebAccountGroup, &I::UpdateWebAccountGroup, &I::RemoveWebAccountGroup,
                                      &I::ValidateWebAccountGroup>;
};

}  // namespace vlt::bl::IWebAccountGroupContext_PSDeclarations

namespace vlt::bl::IWebAccountIconContext_PSDeclarations {

using namespace oxa::remoting;
using namespace vlt::bl::ps;

class IWebAccountIconContext_Proxy : public ProxyFor<IWebAccountIconContext> {
 public:
  oxa::result_t SetWebAccountIcon(const oxa::guid_t& accountGuid, const oxa::types::byte_vector_t& icon) override {
    return CallMethod<0, GuidIn, InScalar<oxa::types::byte_vector_t>>(accountGuid, icon);
  }
};

class IWebAccountIconContext_Stub : public StubBase<IWebAccountIconContext> {
 public:
  using methods = MethodList<
      Method<&IWebAccountIconContext::SetWebAccountIcon, GuidIn, InScalar<oxa::types::byte_vector_t>>>;
};

}  // namespace vlt::bl::IWebAccountIconContext_PSDeclarations
