#include <gtest/gtest.h>

#include "oxa/rtl/iobject.h"

namespace {

// A counting stub: only what objptr_t touches.
struct Counted : oxa::IObject {
  std::uint32_t refs = 1;
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  oxa::result_t QueryInterface(oxa::iid_t, void**) override { return oxa::eNoInterface; }
};

TEST(ObjPtr, CopyAssignMoveAndReceiveKeepCountsBalanced) {
  Counted a, b;
  {
    auto p = oxa::objptr_t<Counted>::adopt(&a);  // adopts the creation reference
    EXPECT_EQ(a.refs, 1u);
    oxa::objptr_t<Counted> q(p);
    EXPECT_EQ(a.refs, 2u);
    q = oxa::objptr_t<Counted>(&b);
    EXPECT_EQ(a.refs, 1u);
    EXPECT_EQ(b.refs, 2u);
    q = p;  // self-family assignment: new reference first, then release of the old one
    EXPECT_EQ(a.refs, 2u);
    EXPECT_EQ(b.refs, 1u);
    oxa::objptr_t<Counted> m(std::move(q));
    EXPECT_FALSE(q);
    EXPECT_EQ(a.refs, 2u);
    void** slot = m.receive();  // releases what it held
    EXPECT_EQ(a.refs, 1u);
    *slot = &b;  // a callee stores an added reference
    b.AddRef();
    EXPECT_EQ(m.get(), &b);
  }
  EXPECT_EQ(a.refs, 0u);
  EXPECT_EQ(b.refs, 1u);
}

}  // namespace
