// Proxy and stub of the identity context (IIdentityContext, 0x6e139d35): identities
// (methods 0-5), the data section (6-10), bank account sections (11-15) and credit card
// sections (16-20).
#pragma once

#include "bl/entity/identity_entities.h"
#include "bl/iidentity_context.h"
#include "entity_context_ps.h"

namespace vlt::bl::IIdentityContext_PSDeclarations {

using namespace oxa::remoting;
using namespace vlt::bl::ps;
using entity::BankAccountSectionEntity;
using entity::CreditCardSectionEntity;
using entity::DataSectionEntity;
using entity::IdentityEntity;
using entity::validation::BankAccountSectionValidationResult;
using entity::validation::CreditCardSectionValidationResult;
using entity::validation::DataSectionValidationResult;
using entity::validation::IdentityValidationResult;

class IIdentityContext_Proxy : public ProxyFor<IIdentityContext> {
 public:
  oxa::result_t GetAllIdentities(oxa::types::vector_t<IdentityEntity>& identities) override {
    return CallMethod<0, ListInOut<IdentityEntity>>(identities);
  }
  oxa::result_t GetIdentity(const oxa::guid_t& identityGuid, IdentityEntity& identity) override {
    return CallMethod<1, GuidIn, StructInOut<IdentityEntity>>(identityGuid, identity);
  }
  oxa::result_t AddIdentity(IdentityEntity& identity) override {
    return CallMethod<2, StructInOut<IdentityEntity>>(identity);
  }
  oxa::result_t UpdateIdentity(const IdentityEntity& identity) override {
    return CallMethod<3, StructIn<IdentityEntity>>(identity);
  }
  oxa::result_t RemoveIdentity(const oxa::guid_t& identityGuid) override {
    return CallMethod<4, GuidIn>(identityGuid);
  }
  oxa::result_t ValidateIdentity(const oxa::guid_t& identityGuid, IdentityValidationResult& result) override {
    return CallMethod<5, GuidIn, StructInOut<IdentityValidationResult>>(identityGuid, result);
  }

  // The data section is read by the identity's GUID, removed and validated by its own.
  oxa::result_t GetDataSection(const oxa::guid_t& identityGuid, DataSectionEntity& section) override {
    return CallMethod<6, GuidIn, StructInOut<DataSectionEntity>>(identityGuid, section);
  }
  oxa::result_t AddDataSection(DataSectionEntity& section) override {
    return CallMethod<7, StructInOut<DataSectionEntity>>(section);
  }
  oxa::result_t UpdateDataSection(const DataSectionEntity& section) override {
    return CallMethod<8, StructIn<DataSectionEntity>>(section);
  }
  oxa::result_t RemoveDataSection(const oxa::guid_t& sectionGuid) override {
    return CallMethod<9, GuidIn>(sectionGuid);
  }
  oxa::result_t ValidateDataSection(const oxa::guid_t& sectionGuid, DataSectionValidationResult& result) override {
    return CallMethod<10, GuidIn, StructInOut<DataSectionValidationResult>>(sectionGuid, result);
  }

  oxa::result_t GetAllBankAccountSections(const oxa::guid_t& identityGuid,
                                          oxa::types::vector_t<BankAccountSectionEntity>& sections) override {
    return CallMethod<11, GuidIn, ListInOut<BankAccountSectionEntity>>(identityGuid, sections);
  }
  oxa::result_t AddBankAccountSection(BankAccountSectionEntity& section) override {
    return CallMethod<12, StructInOut<BankAccountSectionEntity>>(section);
  }
  oxa::result_t UpdateBankAccountSection(const BankAccountSectionEntity& section) override {
    return CallMethod<13, StructIn<BankAccountSectionEntity>>(section);
  }
  oxa::result_t RemoveBankAccountSection(const oxa::guid_t& sectionGuid) override {
    return CallMethod<14, GuidIn>(sectionGuid);
  }
  oxa::result_t ValidateBankAccountSection(const oxa::guid_t& sectionGuid,
                                           BankAccountSectionValidationResult& result) override {
    return CallMethod<15, GuidIn, StructInOut<BankAccountSectionValidationResult>>(sectionGuid, result);
  }

  oxa::result_t GetAllCreditCardSections(const oxa::guid_t& identityGuid,
                                         oxa::types::vector_t<CreditCardSectionEntity>& sections) override {
    return CallMethod<16, GuidIn, ListInOut<CreditCardSectionEntity>>(identityGuid, sections);
  }
  oxa::result_t AddCreditCardSection(CreditCardSectionEntity& section) override {
    return CallMethod<17, StructInOut<CreditCardSectionEntity>>(section);
  }
  oxa::result_t UpdateCreditCardSection(const CreditCardSectionEntity& section) override {
    return CallMethod<18, StructIn<CreditCardSectionEntity>>(section);
  }
  oxa::result_t RemoveCreditCardSection(const oxa::guid_t& sectionGuid) override {
    return CallMethod<19, GuidIn>(sectionGuid);
  }
  oxa::result_t ValidateCreditCardSection(const oxa::guid_t& sectionGuid,
                                          CreditCardSectionValidationResult& result) override {
    return CallMethod<20, GuidIn, StructInOut<CreditCardSectionValidationResult>>(sectionGuid, result);
  }
};

class IIdentityContext_Stub : public StubBase<IIdentityContext> {
 public:
  using I = IIdentityContext;
  using methods = MethodList<
      Method<&I::GetAllIdentities, ListInOut<IdentityEntity>>,
      Method<&I::GetIdentity, GuidIn, StructInOut<IdentityEntity>>,
      Method<&I::AddIdentity, StructInOut<IdentityEntity>>,
      Method<&I::UpdateIdentity, StructIn<IdentityEntity>>,
      Method<&I::RemoveIdentity, GuidIn>,
      Method<&I::ValidateIdentity, GuidIn, StructInOut<IdentityValidationResult>>,
      Method<&I::GetDataSection, GuidIn, StructInOut<DataSectionEntity>>,
      Method<&I::AddDataSection, StructInOut<DataSectionEntity>>,
      Method<&I::UpdateDataSection, StructIn<DataSectionEntity>>,
      Method<&I::RemoveDataSection, GuidIn>,
      Method<&I::ValidateDataSection, GuidIn, StructInOut<DataSectionValidationResult>>,
      Method<&I::GetAllBankAccountSections, GuidIn, ListInOut<BankAccountSectionEntity>>,
      Method<&I::AddBankAccountSection, StructInOut<BankAccountSectionEntity>>,
      Method<&I::UpdateBankAccountSection, StructIn<BankAccountSectionEntity>>,
      Method<&I::RemoveBankAccountSection, GuidIn>,
      Method<&I::ValidateBankAccountSection, GuidIn, StructInOut<BankAccountSectionValidationResult>>,
      Method<&I::GetAllCreditCardSections, GuidIn, ListInOut<CreditCardSectionEntity>>,
      Method<&I::AddCreditCardSection, StructInOut<CreditCardSectionEntity>>,
      Method<&I::UpdateCreditCardSection, StructIn<CreditCardSectionEntity>>,
      Method<&I::RemoveCreditCardSection, GuidIn>,
      Method<&I::ValidateCreditCardSection, GuidIn, StructInOut<CreditCardSectionValidationResult>>>;
};

}  // namespace vlt::bl::IIdentityContext_PSDeclarations
