// The logins and memos that a context's stub holds for a call: their passwords and
// contents are overwritten when the call ends, inside the stub's element as in the heap
// blocks of longer texts and of vectors.
#include <gtest/gtest.h>

#include <new>
#include <string_view>

#include "entity_context_ps.h"
#include "vault_context_link.h"

namespace {

using namespace vlt::meta::test;
using vlt::bl::entity::LoginEntity;
using vlt::bl::entity::SecureMemoEntity;
using namespace vlt::bl::ps;

// Whether a text's buffer is zero over its whole capacity.
bool Wiped(const oxa::string16_t& text) {
  for (std::size_t i = 0; i < text.capacity(); ++i)
    if (text.data()[i] != 0) return false;
  return true;
}

// A short secret lives in the element's own bytes: none of it is left once the element
// is gone, while the value's other texts are left as they were.
template <class Element>
void ExpectElementLeavesNoSecret(oxa::string16_t& (*secret)(Element&), oxa::string16_t& (*other)(Element&)) {
  alignas(Element) unsigned char place[sizeof(Element)];
  auto* element = ::new (place) Element();
  other(*element) = Wide("ann");
  secret(*element) = Wide("pw");
  ASSERT_TRUE(secret(*element).is_inline());
  element->~Element();
  const std::u16string_view left(reinterpret_cast<const char16_t*>(place), sizeof place / 2);
  EXPECT_EQ(left.find(u"pw"), std::u16string_view::npos);
  EXPECT_NE(left.find(u"ann"), std::u16string_view::npos);
}

template <class Element>
oxa::string16_t& Password(Element& e) {
  return e.storage.value.password;
}
template <class Element>
oxa::string16_t& UserName(Element& e) {
  return e.storage.value.login;
}
template <class Element>
oxa::string16_t& Content(Element& e) {
  return e.storage.value.content;
}
template <class Element>
oxa::string16_t& Name(Element& e) {
  return e.storage.value.name;
}

TEST(EntityContextSecrets, ElementsOverwriteTheirSecretWhenTheCallEnds) {
  using LoginInOut = SecretsWiped<StructInOut<LoginEntity>>::StubElement;
  using LoginIn = SecretsWiped<StructIn<LoginEntity>>::StubElement;
  using MemoInOut = SecretsWiped<StructInOut<SecureMemoEntity>>::StubElement;
  using MemoIn = SecretsWiped<StructIn<SecureMemoEntity>>::StubElement;
  ExpectElementLeavesNoSecret<LoginInOut>(&Password<LoginInOut>, &UserName<LoginInOut>);
  ExpectElementLeavesNoSecret<LoginIn>(&Password<LoginIn>, &UserName<LoginIn>);
  ExpectElementLeavesNoSecret<MemoInOut>(&Content<MemoInOut>, &Name<MemoInOut>);
  ExpectElementLeavesNoSecret<MemoIn>(&Content<MemoIn>, &Name<MemoIn>);
}

TEST(EntityContextSecrets, EveryHeldSecretIsOverwrittenOverItsCapacity) {
  const char* const texts[] = {"", "pw", "a secret longer than the inline room of a string"};
  oxa::types::vector_t<LoginEntity> logins;
  oxa::types::vector_t<SecureMemoEntity> memos;
  for (const char* text : texts) {
    LoginEntity login;
    login.password = Wide(text);
    logins.push_back(login);
    SecureMemoEntity memo;
    memo.content = Wide(text);
    memos.push_back(memo);
  }
  oxa::remoting::Struct<LoginEntity> login;
  login.value.password = Wide(texts[2]);
  oxa::remoting::Struct<SecureMemoEntity> memo;
  memo.value.content = Wide(texts[2]);
  WipeSecrets(logins);
  WipeSecrets(memos);
  WipeSecrets(login);
  WipeSecrets(memo);
  for (const LoginEntity& l : logins) EXPECT_TRUE(Wiped(l.password));
  for (const SecureMemoEntity& m : memos) EXPECT_TRUE(Wiped(m.content));
  EXPECT_TRUE(Wiped(login.value.password));
  EXPECT_TRUE(Wiped(memo.value.content));
}

}  // namespace
