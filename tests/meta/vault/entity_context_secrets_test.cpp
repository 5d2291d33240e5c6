// The logins that an account context's stub holds for a call: their passwords are
// overwritten when the call ends, in a login held inside the stub's element as in the
// heap blocks of longer passwords and of vectors of logins.
#include <gtest/gtest.h>

#include <new>
#include <string_view>

#include "entity_context_ps.h"
#include "vault_context_link.h"

namespace {

using namespace vlt::meta::test;
using vlt::bl::entity::LoginEntity;
using namespace vlt::bl::ps;

// Whether a text's buffer is zero over its whole capacity.
bool Wiped(const oxa::string16_t& text) {
  for (std::size_t i = 0; i < text.capacity(); ++i)
    if (text.data()[i] != 0) return false;
  return true;
}

// A short password lives in the element's own bytes: none of it is left once the element
// is gone.
template <class Element>
void ExpectElementLeavesNoPassword() {
  alignas(Element) unsigned char place[sizeof(Element)];
  auto* element = ::new (place) Element();
  element->storage.value.login = Wide("ann");
  element->storage.value.password = Wide("pw");
  ASSERT_TRUE(element->storage.value.password.is_inline());
  element->~Element();
  const std::u16string_view left(reinterpret_cast<const char16_t*>(place), sizeof place / 2);
  EXPECT_EQ(left.find(u"pw"), std::u16string_view::npos);
  // Only the password is a secret.
  EXPECT_NE(left.find(u"ann"), std::u16string_view::npos);
}

TEST(EntityContextSecrets, LoginElementsOverwriteTheirPasswordWhenTheCallEnds) {
  ExpectElementLeavesNoPassword<LoginsWiped<StructInOut<LoginEntity>>::StubElement>();
  ExpectElementLeavesNoPassword<LoginsWiped<StructIn<LoginEntity>>::StubElement>();
}

TEST(EntityContextSecrets, EveryHeldPasswordIsOverwrittenOverItsCapacity) {
  oxa::types::vector_t<LoginEntity> logins;
  for (const char* password : {"", "pw", "a password longer than the inline room of a string"}) {
    LoginEntity login;
    login.password = Wide(password);
    logins.push_back(login);
  }
  oxa::remoting::Struct<LoginEntity> single;
  single.value.password = Wide("another password longer than the inline room");
  WipeSecrets(logins);
  WipeSecrets(single);
  for (const LoginEntity& login : logins) EXPECT_TRUE(Wiped(login.password));
  EXPECT_TRUE(Wiped(single.value.password));
}

}  // namespace
