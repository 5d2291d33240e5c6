// The identity context across an in-process link: each of its 21 methods reaches its
// counterpart (the four removals share one argument record and still reach each their
// own method) with the caller's values, in-out values come back as the vault left them
// whatever it answered, the sections' optional values (texts, dates, flags, enumerations)
// travel present or absent, a failed call path leaves the caller's values alone, and the
// stub refuses numbers past its table and damaged requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "identity_context_ps.h"
#include "support/counted.h"
#include "vault_context_link.h"

namespace {

using namespace vlt::meta::test;
using oxa::guid_t;
using oxa::result_t;
using oxa::types::vector_t;
using vlt::bl::IIdentityContext;
using namespace vlt::bl::entity;
using namespace vlt::bl::entity::validation;

IdentityEntity Identity(std::uint8_t guid, const char* name) {
  IdentityEntity i;
  i.guid = Guid(guid);
  i.name = Wide(name);
  i.isActive = true;
  return i;
}

BankAccountSectionEntity Bank(std::uint8_t guid, const char* name) {
  BankAccountSectionEntity b;
  b.guid = Guid(guid);
  b.identityGuid = Guid(0x70);
  b.name = Wide(name);
  b.accountNumber = Wide("DE00 1234");
  b.accountType = BankAccountType::Type(static_cast<BankAccountType::Enum>(2));
  return b;
}

CreditCardSectionEntity Card(std::uint8_t guid, const char* name) {
  CreditCardSectionEntity c;
  c.guid = Guid(guid);
  c.identityGuid = Guid(0x70);
  c.name = Wide(name);
  c.cardNumber = Wide("4111 1111");
  c.expDate = oxa::datetime_t(0x123456789ll);
  c.cardType = CardType::Type(static_cast<CardType::Enum>(3));
  return c;
}

DataSectionEntity Data(std::uint8_t guid) {
  DataSectionEntity d;
  d.guid = Guid(guid);
  d.identityGuid = Guid(0x70);
  d.person.firstName = Wide("Ada");
  d.contact.hideEMail = true;
  return d;
}

std::string Text(const oxa::optional_t<oxa::string16_t>& value) { return value ? Narrow(*value) : "-"; }

class FakeIdentities : public oxa::test::Counted<IIdentityContext> {
 public:
  result_t GetAllIdentities(vector_t<IdentityEntity>& identities) override {
    seen = std::to_string(identities.size());
    identities.clear();
    identities.push_back(Identity(0x21, "Home"));
    return log.Note("GetAllIdentities");
  }
  result_t GetIdentity(const guid_t& identityGuid, IdentityEntity& identity) override {
    seen = Narrow(identity.name);
    identity = Identity(0x22, "Read");
    return log.Note("GetIdentity", identityGuid);
  }
  result_t AddIdentity(IdentityEntity& identity) override {
    seen = Narrow(identity.name);
    const guid_t sent = identity.guid;
    identity.guid = Guid(0x41);
    return log.Note("AddIdentity", sent);
  }
  result_t UpdateIdentity(const IdentityEntity& identity) override {
    seen = Narrow(identity.name) + (identity.isActive ? "|active" : "");
    return log.Note("UpdateIdentity", identity.guid);
  }
  result_t RemoveIdentity(const guid_t& identityGuid) override { return log.Note("RemoveIdentity", identityGuid); }
  result_t ValidateIdentity(const guid_t& identityGuid, IdentityValidationResult& result) override {
    seen = std::to_string(result.name.policy.maxLength);
    result.name.validationResult = entity_validation_result::Required;
    return log.Note("ValidateIdentity", identityGuid);
  }
  result_t GetDataSection(const guid_t& identityGuid, DataSectionEntity& section) override {
    seen = Text(section.person.firstName);
    section = Data(0x23);
    section.person.firstName.reset();
    section.person.lastName = Wide("Lovelace");
    return log.Note("GetDataSection", identityGuid);
  }
  result_t AddDataSection(DataSectionEntity& section) override {
    seen = Text(section.person.firstName) + (section.contact.hideEMail && *section.contact.hideEMail ? "|hidden" : "");
    const guid_t sent = section.guid;
    section.guid = Guid(0x42);
    return log.Note("AddDataSection", sent, section.identityGuid);
  }
  result_t UpdateDataSection(const DataSectionEntity& section) override {
    seen = Text(section.person.firstName);
    return log.Note("UpdateDataSection", section.guid);
  }
  result_t RemoveDataSection(const guid_t& sectionGuid) override { return log.Note("RemoveDataSection", sectionGuid); }
  result_t ValidateDataSection(const guid_t& sectionGuid, DataSectionValidationResult& result) override {
    seen = std::to_string(result.contact.eMail.policy.fieldFormat);
    result.person.birthDate.validationResult = entity_validation_result::InvalidFormat;
    return log.Note("ValidateDataSection", sectionGuid);
  }
  result_t GetAllBankAccountSections(const guid_t& identityGuid,
                                     vector_t<BankAccountSectionEntity>& sections) override {
    seen = std::to_string(sections.size());
    sections.clear();
    sections.push_back(Bank(0x24, "Main"));
    return log.Note("GetAllBankAccountSections", identityGuid);
  }
  result_t AddBankAccountSection(BankAccountSectionEntity& section) override {
    seen = Text(section.accountNumber) + "|" + std::to_string(section.accountType ? unsigned(*section.accountType) : 99);
    const guid_t sent = section.guid;
    section.guid = Guid(0x43);
    return log.Note("AddBankAccountSection", sent);
  }
  result_t UpdateBankAccountSection(const BankAccountSectionEntity& section) override {
    seen = Text(section.swift);
    return log.Note("UpdateBankAccountSection", section.guid);
  }
  result_t RemoveBankAccountSection(const guid_t& sectionGuid) override {
    return log.Note("RemoveBankAccountSection", sectionGuid);
  }
  result_t ValidateBankAccountSection(const guid_t& sectionGuid, BankAccountSectionValidationResult& result) override {
    seen = std::to_string(result.swift.policy.minLength);
    result.bankAdress.validationResult = entity_validation_result::TooLong;
    return log.Note("ValidateBankAccountSection", sectionGuid);
  }
  result_t GetAllCreditCardSections(const guid_t& identityGuid, vector_t<CreditCardSectionEntity>& sections) override {
    seen = std::to_string(sections.size());
    sections.clear();
    sections.push_back(Card(0x25, "Visa"));
    sections.push_back(Card(0x26, "Other"));
    sections[1].cardNumber.reset();
    return log.Note("GetAllCreditCardSections", identityGuid);
  }
  result_t AddCreditCardSection(CreditCardSectionEntity& section) override {
    seen = Text(section.cardNumber) + "|" + std::to_string(section.expDate ? *section.expDate : -1);
    const guid_t sent = section.guid;
    section.guid = Guid(0x44);
    return log.Note("AddCreditCardSection", sent);
  }
  result_t UpdateCreditCardSection(const CreditCardSectionEntity& section) override {
    seen = Text(section.pin);
    return log.Note("UpdateCreditCardSection", section.guid);
  }
  result_t RemoveCreditCardSection(const guid_t& sectionGuid) override {
    return log.Note("RemoveCreditCardSection", sectionGuid);
  }
  result_t ValidateCreditCardSection(const guid_t& sectionGuid, CreditCardSectionValidationResult& result) override {
    seen = std::to_string(result.pin.policy.maxLength);
    result.cardNumber.validationResult = entity_validation_result::InvalidFormat;
    return log.Note("ValidateCreditCardSection", sectionGuid);
  }
  CallLog log;
  std::string seen;
};

// The caller's variables of one round of calls.
struct CallerValues {
  vector_t<IdentityEntity> identities;
  IdentityEntity identity = Identity(0, "Caller");
  DataSectionEntity data = Data(0);
  vector_t<BankAccountSectionEntity> banks;
  BankAccountSectionEntity bank = Bank(0, "New bank");
  vector_t<CreditCardSectionEntity> cards;
  CreditCardSectionEntity card = Card(0, "New card");
  IdentityValidationResult identityFindings{};
  DataSectionValidationResult dataFindings{};
  BankAccountSectionValidationResult bankFindings{};
  CreditCardSectionValidationResult cardFindings{};

  CallerValues() {
    identities.push_back(Identity(0x11, "Stale"));
    identityFindings.name.policy.maxLength = 64;
    dataFindings.contact.eMail.policy.fieldFormat = field_format::Email;
    bankFindings.swift.policy.minLength = 8;
    cardFindings.pin.policy.maxLength = 12;
  }
};

class IdentityContextPS : public VaultContextLink {
 protected:
  FakeIdentities identities;
};

TEST_F(IdentityContextPS, EachMethodCarriesItsArgumentsBothWays) {
  oxa::objptr_t<IIdentityContext> remote = Remote<IIdentityContext>(&identities);
  ASSERT_TRUE(remote);
  CallerValues v;
  const guid_t id = Guid(0x31), section = Guid(0x32);
  BankAccountSectionEntity savedBank = Bank(0x33, "Saved");
  savedBank.swift = Wide("ABCDEFGH");
  CreditCardSectionEntity savedCard = Card(0x34, "Saved");
  savedCard.pin = Wide("0000");

  const std::vector<MethodCase> cases = {
      {"GetAllIdentities", [&] { return remote->GetAllIdentities(v.identities); }, {}, "1",
       [&] {
         ASSERT_EQ(v.identities.size(), 1u);
         EXPECT_EQ(Narrow(v.identities[0].name), "Home");
         EXPECT_TRUE(v.identities[0].isActive);
       }},
      {"GetIdentity", [&] { return remote->GetIdentity(id, v.identity); }, {id}, "Caller",
       [&] { EXPECT_EQ(v.identity.guid, Guid(0x22)); }},
      {"AddIdentity", [&] { return remote->AddIdentity(v.identity); }, {Guid(0)}, "Caller",
       [&] { EXPECT_EQ(v.identity.guid, Guid(0x41)); }},
      {"UpdateIdentity", [&] { return remote->UpdateIdentity(Identity(0x35, "Saved")); }, {Guid(0x35)},
       "Saved|active", [] {}},
      {"RemoveIdentity", [&] { return remote->RemoveIdentity(id); }, {id}, "", [] {}, true},
      {"ValidateIdentity", [&] { return remote->ValidateIdentity(id, v.identityFindings); }, {id}, "64",
       [&] { EXPECT_EQ(v.identityFindings.name.validationResult, entity_validation_result::Required); }},
      // An optional value that the vault clears comes back absent, one it sets present.
      {"GetDataSection", [&] { return remote->GetDataSection(id, v.data); }, {id}, "Ada",
       [&] {
         EXPECT_EQ(v.data.guid, Guid(0x23));
         EXPECT_FALSE(v.data.person.firstName);
         EXPECT_EQ(Text(v.data.person.lastName), "Lovelace");
       }},
      {"AddDataSection", [&] { return remote->AddDataSection(v.data); }, {Guid(0), Guid(0x70)}, "Ada|hidden",
       [&] { EXPECT_EQ(v.data.guid, Guid(0x42)); }},
      {"UpdateDataSection", [&] { return remote->UpdateDataSection(Data(0x36)); }, {Guid(0x36)}, "Ada", [] {}},
      {"RemoveDataSection", [&] { return remote->RemoveDataSection(section); }, {section}, "", [] {}, true},
      {"ValidateDataSection", [&] { return remote->ValidateDataSection(section, v.dataFindings); }, {section},
       std::to_string(unsigned(field_format::Email)),
       [&] {
         EXPECT_EQ(v.dataFindings.person.birthDate.validationResult, entity_validation_result::InvalidFormat);
       }},
      {"GetAllBankAccountSections", [&] { return remote->GetAllBankAccountSections(id, v.banks); }, {id}, "0",
       [&] {
         ASSERT_EQ(v.banks.size(), 1u);
         EXPECT_EQ(Text(v.banks[0].accountNumber), "DE00 1234");
         EXPECT_FALSE(v.banks[0].swift);
       }},
      {"AddBankAccountSection", [&] { return remote->AddBankAccountSection(v.bank); }, {Guid(0)}, "DE00 1234|2",
       [&] { EXPECT_EQ(v.bank.guid, Guid(0x43)); }},
      {"UpdateBankAccountSection", [&] { return remote->UpdateBankAccountSection(savedBank); }, {Guid(0x33)},
       "ABCDEFGH", [] {}},
      {"RemoveBankAccountSection", [&] { return remote->RemoveBankAccountSection(section); }, {section}, "", [] {},
       true},
      {"ValidateBankAccountSection", [&] { return remote->ValidateBankAccountSection(section, v.bankFindings); },
       {section}, "8",
       [&] { EXPECT_EQ(v.bankFindings.bankAdress.validationResult, entity_validation_result::TooLong); }},
      {"GetAllCreditCardSections", [&] { return remote->GetAllCreditCardSections(id, v.cards); }, {id}, "0",
       [&] {
         ASSERT_EQ(v.cards.size(), 2u);
         EXPECT_EQ(Text(v.cards[0].cardNumber), "4111 1111");
         EXPECT_FALSE(v.cards[1].cardNumber);
         ASSERT_TRUE(v.cards[1].cardType);
         EXPECT_EQ(unsigned(*v.cards[1].cardType), 3u);
       }},
      {"AddCreditCardSection", [&] { return remote->AddCreditCardSection(v.card); }, {Guid(0)},
       "4111 1111|" + std::to_string(0x123456789ll), [&] { EXPECT_EQ(v.card.guid, Guid(0x44)); }},
      {"UpdateCreditCardSection", [&] { return remote->UpdateCreditCardSection(savedCard); }, {Guid(0x34)}, "0000",
       [] {}},
      {"RemoveCreditCardSection", [&] { return remote->RemoveCreditCardSection(section); }, {section}, "", [] {},
       true},
      {"ValidateCreditCardSection", [&] { return remote->ValidateCreditCardSection(section, v.cardFindings); },
       {section}, "12",
       [&] { EXPECT_EQ(v.cardFindings.cardNumber.validationResult, entity_validation_result::InvalidFormat); }},
  };
  RunMethodCases<IIdentityContext>(identities, cases, {oxa::sOk, result_t(1), result_t(0x8000004bu)},
                                   [&] { v = CallerValues(); });
  remote = nullptr;
  EXPECT_EQ(identities.refs, 0);
}

TEST_F(IdentityContextPS, FailedCallPathLeavesTheCallersSections) {
  oxa::objptr_t<IIdentityContext> remote = Remote<IIdentityContext>(&identities);
  ASSERT_TRUE(remote);
  client.closed = true;
  vector_t<BankAccountSectionEntity> banks;
  banks.push_back(Bank(0x11, "Kept"));
  EXPECT_EQ(remote->GetAllBankAccountSections(Guid(1), banks), oxa::eConnectionClosing);
  ASSERT_EQ(banks.size(), 1u);
  EXPECT_EQ(Narrow(banks[0].name), "Kept");
  EXPECT_TRUE(identities.log.calls.empty());
  client.closed = false;
}

TEST_F(IdentityContextPS, NumbersPastTheTableAreRefused) {
  ExpectNumbersBeyondRefused<IIdentityContext>(&identities, identities.log, 21);
}

}  // namespace
