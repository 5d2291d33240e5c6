// Proxies and stubs of the secure memo group context (ISecureMemoGroupContext, 0xa9379310)
// and the secure memo context (ISecureMemoContext, 0x3b4d21c6).
#pragma once

#include "bl/entity/secure_memo_entities.h"
#include "bl/isecure_memo_context.h"
#include "bl/isecure_memo_group_context.h"
#include "entity_context_ps.h"

namespace vlt::bl::ISecureMemoGroupContext_PSDeclarations {

using namespace oxa::remoting;
using namespace vlt::bl::ps;
using entity::SecureMemoGroupEntity;
using entity::validation::GroupValidationResult;

class ISecureMemoGroupContext_Proxy : public ProxyFor<ISecureMemoGroupContext> {
 public:
  oxa::result_t GetAllSecureMemoGroups(oxa::types::vector_t<SecureMemoGroupEntity>& groups) override {
    return CallMethod<0, ListInOut<SecureMemoGroupEntity>>(groups);
  }
  oxa::result_t GetSecureMemoGroup(const oxa::guid_t& groupGuid, SecureMemoGroupEntity& group) override {
    return CallMethod<1, GuidIn, StructInOut<SecureMemoGroupEntity>>(groupGuid, group);
  }
  oxa::result_t AddSecureMemoGroup(SecureMemoGroupEntity& group) override {
    return CallMethod<2, StructInOut<SecureMemoGroupEntity>>(group);
  }
  oxa::result_t UpdateSecureMemoGroup(const SecureMemoGroupEntity& group) override {
    return CallMethod<3, StructIn<SecureMemoGroupEntity>>(group);
  }
  oxa::result_t RemoveSecureMemoGroup(const oxa::guid_t& groupGuid) override {
    return CallMethod<4, GuidIn>(groupGuid);
  }
  oxa::result_t ValidateSecureMemoGroup(const oxa::guid_t& groupGuid, GroupValidationResult& result) override {
    return CallMethod<5, GuidIn, StructInOut<GroupValidationResult>>(groupGuid, result);
  }
};

class ISecureMemoGroupContext_Stub : public StubBase<ISecureMemoGroupContext> {
 public:
  using I = ISecureMemoGroupContext;
  using methods = GroupContextMethods<SecureMemoGroupEntity, &I::GetAllSecureMemoGroups, &I::GetSecureMemoGroup,
                                      &I::AddSecureMemoGroup, &I::UpdateSecureMemoGroup, &I::RemoveSecureMemoGroup,
                                      &I::ValidateSecureMemoGroup>;
};

}  // namespace vlt::bl::ISecureMemoGroupContext_PSDeclarations

namespace vlt::bl::ISecureMemoContext_PSDeclarations {

using namespace oxa::remoting;
using namespace vlt::bl::ps;
using entity::SecureMemoEntity;
using entity::validation::SecureMemoValidationResult;

class ISecureMemoContext_Proxy : public ProxyFor<ISecureMemoContext> {
 public:
  using MemoList = oxa::types::vector_t<SecureMemoEntity>;

  oxa::result_t GetAllSecureMemos(MemoList& memos) override { return CallMethod<0, ListInOut<SecureMemoEntity>>(memos); }
  // The null GUID names the root group.
  oxa::result_t GetAllSecureMemosInGroup(const oxa::guid_t& groupGuid, MemoList& memos) override {
    return CallMethod<1, GuidIn, ListInOut<SecureMemoEntity>>(groupGuid, memos);
  }
  oxa::result_t GetSecureMemo(const oxa::guid_t& memoGuid, SecureMemoEntity& memo) override {
    return CallMethod<2, GuidIn, StructInOut<SecureMemoEntity>>(memoGuid, memo);
  }
  oxa::result_t AddSecureMemo(SecureMemoEntity& memo) override {
    return CallMethod<3, StructInOut<SecureMemoEntity>>(memo);
  }
  oxa::result_t UpdateSecureMemo(const SecureMemoEntity& memo) override {
    return CallMethod<4, StructIn<SecureMemoEntity>>(memo);
  }
  oxa::result_t RemoveSecureMemo(const oxa::guid_t& memoGuid) override { return CallMethod<5, GuidIn>(memoGuid); }
  oxa::result_t ValidateSecureMemo(const oxa::guid_t& memoGuid, SecureMemoValidationResult& result) override {
    return CallMethod<6, GuidIn, StructInOut<SecureMemoValidationResult>>(memoGuid, result);
  }
};

class ISecureMemoContext_Stub : public StubBase<ISecureMemoContext> {
 public:
  using I = ISecureMemoContext;
  using methods =
      MethodList<Method<&I::GetAllSecureMemos, SecretsWiped<ListInOut<SecureMemoEntity>>>,
                 Method<&I::GetAllSecureMemosInGroup, GuidIn, SecretsWiped<ListInOut<SecureMemoEntity>>>,
                 Method<&I::GetSecureMemo, GuidIn, SecretsWiped<StructInOut<SecureMemoEntity>>>,
                 Method<&I::AddSecureMemo, SecretsWiped<StructInOut<SecureMemoEntity>>>,
                 Method<&I::UpdateSecureMemo, SecretsWiped<StructIn<SecureMemoEntity>>>,
                 Method<&I::RemoveSecureMemo, GuidIn>,
                 Method<&I::ValidateSecureMemo, GuidIn, StructInOut<SecureMemoValidationResult>>>;
};

}  // namespace vlt::bl::ISecureMemoContext_PSDeclarations
