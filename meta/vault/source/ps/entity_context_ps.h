// What the proxies and stubs of the vault's entity contexts share: the argument forms of
// their method families (list, read, add, update, remove, validate) and the login methods
// that the web and the application account contexts have in common.
//
// A form names the direction and kind of one argument (oxa/remoting/marshalling.h): a
// GUID goes in, a vector of entities travels in-out as a value, a single entity or
// validation result travels in-out or in through its descriptor. Since a proxy's argument
// record depends on its forms alone, methods of different interfaces with the same forms
// share one record type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "bl/entity/account_entities.h"
#include "bl/entity/secure_memo_entities.h"
#include "bl/entity/validation_entities.h"
#include "oxa/remoting/marshalling.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/stub_base.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/vector.h"

namespace vlt::bl::ps {

// A GUID that names the record, in.
using GuidIn = oxa::remoting::InScalar<oxa::guid_t>;
// A GUID that the callee fills, in-out.
using GuidInOut = oxa::remoting::InOutScalar<oxa::guid_t>;
// Every entity of a kind, in-out: the caller's vector travels too and is replaced.
template <class E>
using ListInOut = oxa::remoting::InOutScalar<oxa::types::vector_t<E>>;
// One structure through its descriptor.
template <class S>
using StructIn = oxa::remoting::InStruct<S>;
template <class S>
using StructInOut = oxa::remoting::InOutStruct<S>;

// Overwrites a text over its whole capacity (its inline room or its heap block), so that a
// secret does not outlive its use in memory that goes back.
template <class Text>
void WipeText(Text& text) noexcept {
  auto* raw = text.data();
  volatile std::remove_pointer_t<decltype(raw)>* chars = raw;
  for (std::size_t i = 0; i < text.capacity(); ++i) chars[i] = 0;
}

// The secrets of the values that a stub holds: a login's password, a memo's content.
inline void WipeSecrets(entity::LoginEntity& login) noexcept { WipeText(login.password); }
inline void WipeSecrets(entity::SecureMemoEntity& memo) noexcept { WipeText(memo.content); }
inline void WipeSecrets(oxa::remoting::Struct<entity::LoginEntity>& login) noexcept { WipeSecrets(login.value); }
inline void WipeSecrets(oxa::remoting::Struct<entity::SecureMemoEntity>& memo) noexcept { WipeSecrets(memo.value); }
template <class E, class A>
void WipeSecrets(oxa::types::vector_t<E, A>& values) noexcept {
  for (E& value : values) WipeSecrets(value);
}

// An argument with secrets (a login or a memo, one or a vector of them) that travels as
// Form does; the secrets that the stub's copy holds when the call ends are overwritten
// before their memory goes back. The proxy side is Form's own, so its argument records
// stay shared.
template <class Form>
struct SecretsWiped {
  using ProxyElement = typename Form::ProxyElement;
  struct StubElement : Form::StubElement {
    StubElement() = default;
    StubElement(const StubElement&) = delete;
    StubElement& operator=(const StubElement&) = delete;
    ~StubElement() { WipeSecrets(this->storage); }
  };
};

// Joins stub method lists, in order: method numbers count across the joined lists.
template <class... Lists>
struct JoinMethods;
template <class... A>
struct JoinMethods<oxa::remoting::MethodList<A...>> {
  using type = oxa::remoting::MethodList<A...>;
};
template <class... A, class... B, class... Rest>
struct JoinMethods<oxa::remoting::MethodList<A...>, oxa::remoting::MethodList<B...>, Rest...> {
  using type = typename JoinMethods<oxa::remoting::MethodList<A..., B...>, Rest...>::type;
};

// The stub side of a group context (groups of web accounts, of application accounts, of
// secure memos): list, read, add, update, remove and validate a group value E, numbers 0-5.
template <class E, auto GetAll, auto Get, auto Add, auto Update, auto Remove, auto Validate>
using GroupContextMethods = oxa::remoting::MethodList<
    oxa::remoting::Method<GetAll, ListInOut<E>>,
    oxa::remoting::Method<Get, GuidIn, StructInOut<E>>,
    oxa::remoting::Method<Add, StructInOut<E>>,
    oxa::remoting::Method<Update, StructIn<E>>,
    oxa::remoting::Method<Remove, GuidIn>,
    oxa::remoting::Method<Validate, GuidIn, StructInOut<entity::validation::GroupValidationResult>>>;

// The login methods that an account context I (web or application accounts) has in one
// run, from listing an account's logins (number First) to removing a login (First + 7):
// the same arguments in the same order in both interfaces, only the numbers differ.
template <class I, std::uint16_t First>
class AccountLoginsProxy : public oxa::remoting::ProxyFor<I> {
 public:
  using LoginList = oxa::types::vector_t<entity::LoginEntity>;
  using GuidList = oxa::types::vector_t<oxa::guid_t>;

  oxa::result_t GetAllLinkedAccountGuidsForLogin(const oxa::guid_t& loginGuid, GuidList& accountGuids) override {
    return this->template CallMethod<First + 1, GuidIn, ListInOut<oxa::guid_t>>(loginGuid, accountGuids);
  }
  oxa::result_t GetLogin(const oxa::guid_t& loginGuid, entity::LoginEntity& login) override {
    return this->template CallMethod<First + 2, GuidIn, StructInOut<entity::LoginEntity>>(loginGuid, login);
  }
  // The account comes first here, unlike in linking and unlinking.
  oxa::result_t AddLogin(const oxa::guid_t& accountGuid, entity::LoginEntity& login) override {
    return this->template CallMethod<First + 3, GuidIn, StructInOut<entity::LoginEntity>>(accountGuid, login);
  }
  oxa::result_t LinkLoginWithAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid) override {
    return this->template CallMethod<First + 4, GuidIn, GuidIn>(loginGuid, accountGuid);
  }
  oxa::result_t UnlinkLoginFromAccount(const oxa::guid_t& loginGuid, const oxa::guid_t& accountGuid,
                                       oxa::guid_t& newLoginGuid) override {
    return this->template CallMethod<First + 5, GuidIn, GuidIn, GuidInOut>(loginGuid, accountGuid, newLoginGuid);
  }
  oxa::result_t UpdateLogin(const entity::LoginEntity& login) override {
    return this->template CallMethod<First + 6, StructIn<entity::LoginEntity>>(login);
  }
  oxa::result_t RemoveLogin(const oxa::guid_t& loginGuid) override {
    return this->template CallMethod<First + 7, GuidIn>(loginGuid);
  }

 protected:
  // Listing the logins of an account: the one login method whose name names the kind of account.
  oxa::result_t CallGetAllLogins(const oxa::guid_t& accountGuid, LoginList& logins) noexcept {
    return this->template CallMethod<First, GuidIn, ListInOut<entity::LoginEntity>>(accountGuid, logins);
  }
  // Validating a login of an account (account first), numbered Number.
  template <std::uint16_t Number>
  oxa::result_t CallValidateLogin(const oxa::guid_t& accountGuid, const oxa::guid_t& loginGuid,
                                  entity::validation::LoginValidationResult& result) noexcept {
    return this->template CallMethod<Number, GuidIn, GuidIn, StructInOut<entity::validation::LoginValidationResult>>(
        accountGuid, loginGuid, result);
  }
};

// The stub side of the same run; GetAllLogins is the interface's method that lists an
// account's logins.
template <class I, auto GetAllLogins>
using AccountLoginMethods = oxa::remoting::MethodList<
    oxa::remoting::Method<GetAllLogins, GuidIn, SecretsWiped<ListInOut<entity::LoginEntity>>>,
    oxa::remoting::Method<&I::GetAllLinkedAccountGuidsForLogin, GuidIn, ListInOut<oxa::guid_t>>,
    oxa::remoting::Method<&I::GetLogin, GuidIn, SecretsWiped<StructInOut<entity::LoginEntity>>>,
    oxa::remoting::Method<&I::AddLogin, GuidIn, SecretsWiped<StructInOut<entity::LoginEntity>>>,
    oxa::remoting::Method<&I::LinkLoginWithAccount, GuidIn, GuidIn>,
    oxa::remoting::Method<&I::UnlinkLoginFromAccount, GuidIn, GuidIn, GuidInOut>,
    oxa::remoting::Method<&I::UpdateLogin, SecretsWiped<StructIn<entity::LoginEntity>>>,
    oxa::remoting::Method<&I::RemoveLogin, GuidIn>>;

// Validating a login of an account, stub side.
template <auto ValidateLogin>
using ValidateLoginMethod =
    oxa::remoting::Method<ValidateLogin, GuidIn, GuidIn, StructInOut<entity::validation::LoginValidationResult>>;

}  // namespace vlt::bl::ps
