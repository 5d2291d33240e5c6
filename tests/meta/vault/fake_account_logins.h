// The login side of a fake account context (web or application accounts): the login
// methods that both account contexts have, noting each call and changing the in-out
// values in a way a test can see, and the logins that the fakes and tests use.
#pragma once

#include <string>

#include "bl/entity/account_entities.h"
#include "bl/entity/validation_entities.h"
#include "support/counted.h"
#include "vault_context_link.h"

namespace vlt::meta::test {

// A login whose expiry date is set, so that the date travels too.
inline bl::entity::LoginEntity Login(std::uint8_t guid, const char* user, const char* password) {
  bl::entity::LoginEntity l;
  l.guid = Guid(guid);
  l.login = Wide(user);
  l.password = Wide(password);
  l.exprationDate = 0x1122334455ll;
  return l;
}

template <class I>
class FakeAccountLogins : public oxa::test::Counted<I> {
 public:
  using LoginEntity = bl::entity::LoginEntity;

  oxa::result_t GetAllLinkedAccountGuidsForLogin(const oxa::guid_t& loginGuid,
                                                 oxa::types::vector_t<oxa::guid_t>& accountGuids) override {
    seen = std::to_string(accountGuids.size());
    accountGuids.clear();
    accountGuids.push_back(Guid(0x28));
    accountGuids.push_back(Guid(0x29));
    return log.Note("GetAllLinkedAccountGuidsForLogin", loginGuid);
  }
  oxa::result_t GetLogin(const oxa::guid_t& loginGuid, LoginEntity& login) override {
    seen = Narrow(login.login);
    login = Login(0x2a, "bob", "pa55");
    return log.Note("GetLogin", loginGuid);
  }
  oxa::result_t AddLogin(const oxa::guid_t& accountGuid, LoginEntity& login) override {
    seen = Narrow(login.login) + "|" + Narrow(login.password);
    const oxa::guid_t sent = login.guid;
    login.guid = Guid(0x42);
    return log.Note("AddLogin", accountGuid, sent);
  }
  oxa::result_t LinkLoginWithAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid) override {
    return log.Note("LinkLoginWithAccount", loginGuid, accountGuid);
  }
  oxa::result_t UnlinkLoginFromAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid,
                                       oxa::guid_t& newLoginGuid) override {
    const oxa::guid_t sent = newLoginGuid;
    newLoginGuid = Guid(0x43);
    return log.Note("UnlinkLoginFromAccount", loginGuid, accountGuid, sent);
  }
  oxa::result_t UpdateLogin(const LoginEntity& login) override {
    seen = Narrow(login.password) + "|" + std::to_string(login.exprationDate);
    return log.Note("UpdateLogin", login.guid);
  }
  oxa::result_t RemoveLogin(const oxa::guid_t& loginGuid) override { return log.Note("RemoveLogin", loginGuid); }

  CallLog log;
  std::string seen;

 protected:
  // Listing an account's logins and validating one, under the interface's method names.
  oxa::result_t ListLogins(const char* method, const oxa::guid_t& accountGuid,
                           oxa::types::vector_t<LoginEntity>& logins) {
    seen = std::to_string(logins.size());
    logins.clear();
    logins.push_back(Login(0x27, "ann", "s3cret"));
    return log.Note(method, accountGuid);
  }
  oxa::result_t ValidateLogin(const char* method, const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                              bl::entity::validation::LoginValidationResult& result) {
    seen = std::to_string(result.password.policy.minLength);
    result.password.validationResult = bl::entity::validation::entity_validation_result::TooShort;
    return log.Note(method, accountGuid, loginGuid);
  }
};

}  // namespace vlt::meta::test
