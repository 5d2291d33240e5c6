#include "CommonFiles/Property/property.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "property_tree_fixture.h"

namespace {

using property_test::Id;
using property_test::PropertyTreeTest;
using property_test::V;

std::vector<DataNode*> Children(DataNode* node) {
  std::vector<DataNode*> out;
  for (DataNode* c = DATA_Get_FirstEx(node, nullptr, 0); c != nullptr; c = DATA_Get_Next(c, nullptr))
    out.push_back(c);
  return out;
}

TEST(PropertyLibrary, AllocatorPairIsInstalledOnceAndRemovedOnce) {
  auto other_alloc = [](std::uint32_t size) -> void* { return std::malloc(size); };
  ASSERT_EQ(DATA_Init_Library(property_test::CountingAlloc, property_test::CountingFree), 1);
  EXPECT_EQ(DATA_Init_Library(property_test::CountingAlloc, property_test::CountingFree), 1);
  EXPECT_EQ(DATA_Init_Library(other_alloc, property_test::CountingFree), 0);
  EXPECT_EQ(DATA_Init_Library(property_test::CountingAlloc, nullptr), 0);
  EXPECT_EQ(DATA_Deinit_Library(), 1);
  EXPECT_EQ(DATA_Deinit_Library(), 0);

  // With a lock pair: set-up and removal each run between lock and unlock, with the
  // context given at set-up.
  static std::vector<std::string> calls;
  static int ctx_value = 7;
  calls.clear();
  auto lock = [](void* ctx) { calls.push_back(ctx == &ctx_value ? "lock" : "lock?"); };
  auto unlock = [](void* ctx) { calls.push_back(ctx == &ctx_value ? "unlock" : "unlock?"); };
  EXPECT_EQ(DATA_Init_LibraryEx(other_alloc, std::free, lock, unlock, &ctx_value), 1);
  EXPECT_EQ(DATA_Deinit_Library(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"lock", "unlock", "lock", "unlock"}));
  EXPECT_EQ(DATA_Deinit_Library(), 0);
}

TEST_F(PropertyTreeTest, ChildIdsAreUniqueIgnoringBit31) {
  DataNode* root = DATA_Add(nullptr, nullptr, Id(5, 1), V(0), 0);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(DATA_Add(root, nullptr, Id(5, 2), V(10), 0), nullptr);
  EXPECT_EQ(DATA_Add(root, nullptr, Id(5, 2), V(11), 0), nullptr);
  EXPECT_EQ(DATA_Add(root, nullptr, Id(5, 2) | 0x80000000u, V(11), 0), nullptr);
  DataNode* b = DATA_Add(root, nullptr, Id(5, 3) | 0x80000000u, V(12), 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(DATA_Get_Id(b, nullptr), Id(5, 3));  // bit 31 cleared
  EXPECT_EQ(Children(root).size(), 2u);
  EXPECT_EQ(DATA_Get_Dad(b, nullptr), root);
  EXPECT_EQ(DATA_Remove(root, nullptr), 1);
}

TEST_F(PropertyTreeTest, PropertyChainKeepsOrderAndHandleLast) {
  DataNode* node = DATA_Add(nullptr, nullptr, Id(5, 1), V(99), 0);
  ASSERT_NE(node, nullptr);
  Property* own = DATA_Get_First_Prop(node, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(PROP_Get_Next(own), nullptr);
  EXPECT_EQ(PROP_Get_Dad(own), node);

  Property* p1 = DATA_Add_Prop(node, nullptr, Id(5, 10), V(1), 0);
  Property* p2 = DATA_Add_Prop(node, nullptr, Id(40, 11), "two", 0);
  Property* p3 = DATA_Add_Prop(node, nullptr, Id(2, 12), V(3), 0);
  ASSERT_TRUE(p1 && p2 && p3);
  EXPECT_EQ(DATA_Add_Prop(node, nullptr, Id(5, 10), V(1), 0), nullptr);  // repeated id
  EXPECT_EQ(DATA_Add_Prop(node, nullptr, PROP_NODE_HANDLE_ID, V(1), 0), nullptr);
  EXPECT_EQ(DATA_Add_Prop(node, nullptr, 0, V(1), 0), nullptr);  // selects the own property

  std::vector<Property*> seen;
  for (Property* p = PROP_Get_Next(own); p != nullptr; p = PROP_Get_Next(p)) seen.push_back(p);
  EXPECT_EQ(seen, (std::vector<Property*>{p1, p2, p3}));
  EXPECT_EQ(PROP_Get_Dad(p2), node);
  EXPECT_EQ(DATA_Find_Prop(node, nullptr, 0x01000000u), own);
  EXPECT_EQ(DATA_Find_Prop(node, nullptr, Id(40, 11) | 0x80000000u), p2);
  EXPECT_EQ(DATA_Find_Prop(node, nullptr, Id(5, 1)), nullptr);  // own property not found by its id

  // The handle and the own property cannot be removed.
  EXPECT_EQ(DATA_Remove_Prop_ID(node, nullptr, PROP_NODE_HANDLE_ID), 0);
  EXPECT_EQ(DATA_Remove_Prop_ID(node, nullptr, Id(5, 1)), 0);
  EXPECT_EQ(DATA_Remove_Prop_ID(node, nullptr, 0), 0);
  EXPECT_EQ(DATA_Remove_Prop_H(node, nullptr, own), 0);
  EXPECT_EQ(DATA_Remove_Prop_H(node, nullptr, nullptr), 0);
  // Removing the middle one keeps the others in order and the handle last.
  EXPECT_EQ(DATA_Remove_Prop_H(node, nullptr, p2), 1);
  EXPECT_EQ(DATA_Remove_Prop_ID(node, nullptr, Id(2, 12)), 1);
  EXPECT_EQ(DATA_Remove_Prop_ID(node, nullptr, Id(2, 12)), 0);
  EXPECT_EQ(PROP_Get_Next(own), p1);
  EXPECT_EQ(PROP_Get_Next(p1), nullptr);
  EXPECT_EQ(PROP_Get_Dad(p1), node);
  Property* p4 = DATA_Add_Prop(node, nullptr, Id(5, 13), V(4), 0);
  EXPECT_EQ(PROP_Get_Next(p1), p4);
  EXPECT_EQ(PROP_Get_Dad(p4), node);
  EXPECT_EQ(DATA_Remove(node, nullptr), 1);
}

TEST_F(PropertyTreeTest, PathsAndPositionSelection) {
  // A type-7 node selects its child by the position its one-byte value holds.
  DataNode* root = DATA_Add(nullptr, nullptr, Id(7, 1), V(2), 0);
  DataNode* c0 = DATA_Add(root, nullptr, Id(5, 10), V(0), 0);
  DataNode* c1 = DATA_Add(root, nullptr, Id(5, 11), V(0), 0);
  DataNode* c2 = DATA_Add(root, nullptr, Id(5, 12), V(0), 0);
  DataNode* g = DATA_Add(c1, nullptr, Id(5, 20), V(0), 0);
  ASSERT_TRUE(root && c0 && c1 && c2 && g);
  const std::uint32_t by_position[] = {DATA_PATH_BY_POSITION, 0};
  EXPECT_EQ(DATA_Find(root, by_position), c2);
  EXPECT_EQ(DATA_Find(c1, by_position), g);  // not type 7: first child
  const std::uint32_t deep[] = {Id(5, 11), Id(5, 20) | 0x80000000u, 0x80000000u};
  EXPECT_EQ(DATA_Find(root, deep), g);
  const std::uint32_t missing[] = {Id(5, 11), Id(5, 21), 0};
  EXPECT_EQ(DATA_Find(root, missing), nullptr);
  DataNode* orphan = DATA_Add(root, missing, Id(5, 30), V(0), 0);  // parentless
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(DATA_Get_Dad(orphan, nullptr), nullptr);
  const std::uint32_t empty[] = {0};
  EXPECT_EQ(DATA_Find(root, empty), root);
  EXPECT_EQ(DATA_Find(nullptr, empty), nullptr);
  DATA_Set_Val(root, nullptr, 0, V(7), 0);  // position beyond the children
  EXPECT_EQ(DATA_Find(root, by_position), nullptr);

  EXPECT_EQ(DATA_Get_Prev(c0, nullptr), nullptr);
  EXPECT_EQ(DATA_Get_Prev(c2, nullptr), c1);
  EXPECT_EQ(DATA_Get_Prev(root, nullptr), nullptr);
  EXPECT_EQ(DATA_Get_FirstEx(c2, nullptr, DATA_FLAG_SIBLINGS), c0);
  EXPECT_EQ(DATA_Get_FirstEx(root, nullptr, DATA_FLAG_SIBLINGS), nullptr);
  EXPECT_EQ(DATA_Get_LastEx(root, nullptr, 0), c2);
  EXPECT_EQ(DATA_Get_LastEx(c1, nullptr, DATA_FLAG_SIBLINGS), c2);
  EXPECT_EQ(DATA_Get_LastEx(c2, nullptr, DATA_FLAG_SIBLINGS), c2);
  EXPECT_EQ(DATA_Remove(root, nullptr), 1);
  EXPECT_EQ(DATA_Remove(orphan, nullptr), 1);
}

TEST_F(PropertyTreeTest, AttachInsertDetachMoveNodes) {
  DataNode* a = DATA_Add(nullptr, nullptr, Id(5, 1), V(0), 0);
  DataNode* b = DATA_Add(nullptr, nullptr, Id(5, 2), V(0), 0);
  DataNode* x = DATA_Add(a, nullptr, Id(5, 10), V(0), 0);
  DataNode* y = DATA_Add(a, nullptr, Id(5, 11), V(0), 0);
  DataNode* z = DATA_Add(b, nullptr, Id(5, 10), V(0), 0);
  ASSERT_TRUE(a && b && x && y && z);

  EXPECT_EQ(DATA_Attach(a, nullptr, z, 0), nullptr);  // a already has id 10
  EXPECT_EQ(DATA_Get_Dad(z, nullptr), b);             // and z stays where it was
  EXPECT_EQ(DATA_Attach(b, nullptr, y, 0), y);
  EXPECT_EQ(Children(a), (std::vector<DataNode*>{x}));
  EXPECT_EQ(Children(b), (std::vector<DataNode*>{z, y}));
  // A node cannot go under itself or its own subtree.
  EXPECT_EQ(DATA_Attach(y, nullptr, b, 0), nullptr);
  EXPECT_EQ(DATA_Attach(b, nullptr, b, 0), nullptr);

  // As a sibling: appended to the sibling chain, same parent.
  DataNode* w = DATA_Add(nullptr, nullptr, Id(5, 12), V(0), 0);
  EXPECT_EQ(DATA_Attach(x, nullptr, w, DATA_FLAG_SIBLINGS), w);
  EXPECT_EQ(Children(a), (std::vector<DataNode*>{x, w}));
  EXPECT_EQ(DATA_Get_Dad(w, nullptr), a);

  // Insert ahead of a node; refused without a parent or on an id clash.
  DataNode* v = DATA_Add(nullptr, nullptr, Id(5, 13), V(0), 0);
  EXPECT_EQ(DATA_Insert(w, nullptr, v), v);
  EXPECT_EQ(Children(a), (std::vector<DataNode*>{x, v, w}));
  EXPECT_EQ(DATA_Insert(x, nullptr, z), nullptr);  // id 10 exists under a
  EXPECT_EQ(DATA_Insert(a, nullptr, z), nullptr);  // a has no parent
  EXPECT_EQ(DATA_Insert(x, nullptr, y), y);        // moved from b
  EXPECT_EQ(Children(a), (std::vector<DataNode*>{y, x, v, w}));
  EXPECT_EQ(Children(b), (std::vector<DataNode*>{z}));

  // Detach keeps the subtree on the node.
  DataNode* under_v = DATA_Add(v, nullptr, Id(5, 50), V(0), 0);
  EXPECT_EQ(DATA_Detach(v, nullptr), v);
  EXPECT_EQ(Children(a), (std::vector<DataNode*>{y, x, w}));
  EXPECT_EQ(DATA_Get_Dad(v, nullptr), nullptr);
  EXPECT_EQ(DATA_Get_Next(v, nullptr), nullptr);
  EXPECT_EQ(Children(v), (std::vector<DataNode*>{under_v}));
  // A null target only detaches.
  EXPECT_EQ(DATA_Attach(nullptr, nullptr, w, 0), w);
  EXPECT_EQ(Children(a), (std::vector<DataNode*>{y, x}));

  for (DataNode* n : {a, b, v, w}) EXPECT_EQ(DATA_Remove(n, nullptr), 1);
}

TEST_F(PropertyTreeTest, ReplaceIds) {
  DataNode* root = DATA_Add(nullptr, nullptr, Id(5, 1, false) | (3u << 16), V(0), 0);
  DataNode* a = DATA_Add(root, nullptr, Id(5, 10) | (3u << 16), V(0), 0);
  DataNode* b = DATA_Add(root, nullptr, Id(5, 11) | (3u << 16), V(0), 0);
  DataNode* c = DATA_Add(root, nullptr, Id(5, 12), V(0), 0);
  DataNode* g = DATA_Add(b, nullptr, Id(5, 20) | (3u << 16), V(0), 0);
  ASSERT_TRUE(root && a && b && c && g);
  EXPECT_EQ(DATA_Replace_ID(a, nullptr, 10), 0);  // by itself
  EXPECT_EQ(DATA_Replace_ID(a, nullptr, 11), 0);  // a sibling has it
  EXPECT_EQ(DATA_Replace_ID(a, nullptr, 15), 1);
  EXPECT_EQ(DATA_Get_Id(a, nullptr), Id(5, 15) | (3u << 16));

  // Application id 0 for a and everything after it: c (app 0, number 12) clashes with
  // nobody; b's child follows.
  EXPECT_EQ(DATA_Replace_App_ID(a, nullptr, 9, 0), 1);
  EXPECT_EQ(DATA_Get_Id(a, nullptr), Id(5, 15) | (9u << 16));
  EXPECT_EQ(DATA_Get_Id(b, nullptr), Id(5, 11) | (9u << 16));
  EXPECT_EQ(DATA_Get_Id(c, nullptr), Id(5, 12) | (9u << 16));
  EXPECT_EQ(DATA_Get_Id(g, nullptr), Id(5, 20) | (9u << 16));
  EXPECT_EQ(DATA_Get_Id(root, nullptr), Id(5, 1) | (3u << 16));
  // Flag 2 leaves the start node; flag 8 the children.
  EXPECT_EQ(DATA_Replace_App_ID(a, nullptr, 4, DATA_FLAG_SKIP_SELF | DATA_FLAG_NO_CHILDREN), 1);
  EXPECT_EQ(DATA_Get_Id(a, nullptr), Id(5, 15) | (9u << 16));
  EXPECT_EQ(DATA_Get_Id(b, nullptr), Id(5, 11) | (4u << 16));
  EXPECT_EQ(DATA_Get_Id(g, nullptr), Id(5, 20) | (9u << 16));
  // A clash skips the node: c (number 12) cannot take app 4 if a sibling already holds it.
  DATA_Replace_ID(a, nullptr, 12);  // a: number 12, app 9
  EXPECT_EQ(DATA_Replace_App_ID(a, nullptr, 4, DATA_FLAG_NO_CHILDREN), 1);
  EXPECT_EQ(DATA_Get_Id(a, nullptr), Id(5, 12) | (9u << 16));  // c already has number 12, app 4
  const std::uint32_t missing[] = {Id(5, 99), 0};
  EXPECT_EQ(DATA_Replace_App_ID(root, missing, 1, 0), 0);
  EXPECT_EQ(DATA_Remove(root, nullptr), 1);
}

TEST_F(PropertyTreeTest, ScalarValuesByKind) {
  DataNode* n = DATA_Add(nullptr, nullptr, Id(5, 1), V(0), 0);
  struct Case {
    std::uint32_t type;
    std::uint32_t width;
  };
  const Case cases[] = {{2, 1}, {6, 1}, {7, 1}, {3, 2}, {4, 2}, {8, 2}, {5, 4},
                        {9, 4}, {10, 4}, {14, 4}, {15, 4}, {18, 4}};
  std::uint32_t number = 100;
  for (const auto& c : cases) {
    Property* p = DATA_Add_Prop(n, nullptr, Id(c.type, ++number), V(0x1122334455667788ull & 0xFFFFFFFF), 0);
    ASSERT_NE(p, nullptr) << c.type;
    unsigned char buf[8] = {};
    EXPECT_EQ(PROP_Get_Val(p, nullptr, 0), c.width) << c.type;
    EXPECT_EQ(PROP_Get_Val(p, buf, c.width - 1), 0u) << c.type;
    ASSERT_EQ(PROP_Get_Val(p, buf, sizeof buf), c.width) << c.type;
    const std::uint8_t expected[4] = {0x88, 0x77, 0x66, 0x55};
    EXPECT_EQ(0, std::memcmp(buf, expected, c.width)) << c.type;
    // A wrong width is refused and leaves the value.
    EXPECT_EQ(PROP_Set_Val(p, V(1), c.width == 4 ? 2 : 4), 0u) << c.type;
    EXPECT_EQ(PROP_Set_Val(p, V(0xAB), c.width), c.width) << c.type;
    std::uint32_t back = 0;
    PROP_Get_Val(p, &back, 4);
    EXPECT_EQ(back & 0xFF, 0xABu) << c.type;
  }
  // Eight and sixteen bytes point to their bytes; null means zeros.
  const unsigned char sixteen[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (std::uint32_t type : {11u, 12u, 16u, 17u, 13u}) {
    const std::uint32_t width = type == 13 ? 16 : 8;
    Property* p = DATA_Add_Prop(n, nullptr, Id(type, ++number), sixteen, 0);
    unsigned char buf[16] = {};
    ASSERT_EQ(PROP_Get_Val(p, buf, 16), width);
    EXPECT_EQ(0, std::memcmp(buf, sixteen, width));
    EXPECT_EQ(PROP_Set_Val(p, sixteen, width + 1), 0u);
    EXPECT_EQ(PROP_Set_Val(p, nullptr, 3), width);
    PROP_Get_Val(p, buf, 16);
    EXPECT_EQ(buf[0], 0);
  }
  // No value, invalid and wide-string types hold nothing.
  for (std::uint32_t type : {1u, 0u, 19u, 39u, 41u, 43u, 63u}) {
    Property* p = DATA_Add_Prop(n, nullptr, Id(type, ++number), "x", 0);
    ASSERT_NE(p, nullptr) << type;
    EXPECT_EQ(PROP_Set_Val(p, "x", 1), 0u) << type;
    EXPECT_EQ(PROP_Get_Val(p, nullptr, 0), 0u) << type;
  }
  EXPECT_EQ(PROP_Get_Type(nullptr), 0x01000000u);
  EXPECT_EQ(PROP_Get_Id(nullptr), 0x01000000u);
  EXPECT_EQ(DATA_Get_Type(n, nullptr, Id(13, 200)), 0x01000000u);
  EXPECT_EQ(DATA_Remove(n, nullptr), 1);
}

TEST_F(PropertyTreeTest, StringsAndBlocks) {
  DataNode* n = DATA_Add(nullptr, nullptr, Id(40, 1), "abc", 0);
  Property* s = DATA_Get_First_Prop(n, nullptr);
  char buf[16];
  EXPECT_EQ(PROP_Get_Val(s, nullptr, 0), 4u);
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(PROP_Get_Val(s, buf, 2), 2u);
  EXPECT_STREQ(buf, "a");
  EXPECT_EQ(PROP_Get_Val(s, buf, 0), 0u);
  EXPECT_EQ(PROP_Set_Val(s, "xyz", 0), 4u);  // same length: buffer reused
  EXPECT_EQ(PROP_Set_Val(s, "hello world", 5), 6u);
  EXPECT_EQ(PROP_Get_Val(s, buf, sizeof buf), 6u);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(PROP_Set_Val(s, nullptr, 0), 0u);
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(PROP_Get_Val(s, buf, sizeof buf), 0u);
  EXPECT_EQ(buf[0], '\0');

  const unsigned char bytes[5] = {9, 8, 7, 6, 5};
  Property* b = DATA_Add_Prop(n, nullptr, Id(42, 2), bytes, 5);
  unsigned char out[8] = {};
  EXPECT_EQ(PROP_Get_Val(b, nullptr, 0), 5u);
  EXPECT_EQ(PROP_Get_Val(b, out, 3), 3u);
  EXPECT_EQ(PROP_Get_Val(b, out, 0), 0u);
  EXPECT_EQ(PROP_Get_Val(b, out, sizeof out), 5u);
  EXPECT_EQ(0, std::memcmp(out, bytes, 5));
  EXPECT_EQ(PROP_Set_Val(b, bytes, 2), 2u);
  EXPECT_EQ(PROP_Get_Val(b, nullptr, 0), 2u);
  EXPECT_EQ(PROP_Set_Val(b, nullptr, 0), 0u);
  EXPECT_EQ(PROP_Get_Val(b, out, sizeof out), 0u);
  EXPECT_EQ(DATA_Remove(n, nullptr), 1);
}

TEST_F(PropertyTreeTest, FixedWidthArrays) {
  DataNode* n = DATA_Add(nullptr, nullptr, Id(5, 1), V(0), 0);
  const std::uint16_t three[3] = {1, 2, 3};
  Property* w = DATA_Add_Prop(n, nullptr, Id(3, 2, true), three, sizeof three);
  EXPECT_EQ(PROP_Arr_Count(w), 3u);
  std::uint16_t out16[4] = {};
  EXPECT_EQ(PROP_Get_Val(w, out16, 5), 4u);  // two whole items
  EXPECT_EQ(PROP_Get_Val(w, nullptr, 0), 6u);
  EXPECT_EQ(PROP_Get_Val(w, out16, 1), 0u);

  const std::uint32_t values[3] = {10, 20, 30};
  Property* d = DATA_Add_Prop(n, nullptr, Id(5, 3, true), nullptr, 0);
  EXPECT_EQ(PROP_Arr_Insert(d, 0, values, 7), 4u);  // one item, remainder ignored
  EXPECT_EQ(PROP_Arr_Insert(d, 0xFFFFFFFFu, values + 1, 4), 4u);
  EXPECT_EQ(PROP_Arr_Insert(d, 0, values + 2, 4), 4u);
  EXPECT_EQ(PROP_Arr_Insert(d, 0, values, 3), 0u);
  EXPECT_EQ(PROP_Arr_Insert(d, 0, nullptr, 4), 0u);
  std::uint32_t out[8] = {};
  ASSERT_EQ(PROP_Get_Val(d, out, sizeof out), 12u);
  EXPECT_EQ(std::vector<std::uint32_t>(out, out + 3), (std::vector<std::uint32_t>{30, 10, 20}));
  // At index 2 of three items: overwrite one item and append two.
  const std::uint32_t more[3] = {7, 8, 9};
  EXPECT_EQ(PROP_Arr_Set_Items(d, 2, more, 12), 12u);
  ASSERT_EQ(PROP_Arr_Count(d), 5u);
  EXPECT_EQ(PROP_Arr_Get_Items(d, 1, out, sizeof out), 16u);
  EXPECT_EQ(std::vector<std::uint32_t>(out, out + 4), (std::vector<std::uint32_t>{10, 7, 8, 9}));
  EXPECT_EQ(PROP_Arr_Set_Items(d, 6, more, 4), 0u);
  EXPECT_EQ(PROP_Arr_Get_Items(d, 5, out, sizeof out), 0u);
  EXPECT_EQ(PROP_Arr_Get_Items(d, 4, nullptr, 0), 4u);
  EXPECT_EQ(PROP_Arr_Delta(d, 5), 1u);
  EXPECT_EQ(PROP_Arr_Delta(d, 0), 5u);
  EXPECT_EQ(PROP_Arr_Free(d), 1);
  EXPECT_EQ(PROP_Arr_Count(d), 0u);
  EXPECT_EQ(PROP_Arr_Free(DATA_Find_Prop(n, nullptr, 0)), 0);  // scalar

  // Type 1 and invalid types have no array form.
  Property* none = DATA_Add_Prop(n, nullptr, Id(1, 4, true), values, 4);
  EXPECT_EQ(PROP_Arr_Insert(none, 0, values, 4), 0u);
  EXPECT_EQ(PROP_Arr_Count(none), 0u);
  EXPECT_EQ(PROP_Arr_Init(none), 0);
  EXPECT_EQ(PROP_Predict_Size(Id(1, 4, true)), PROP_Predict_Size(Id(5, 4, true)));
  EXPECT_EQ(DATA_Remove(n, nullptr), 1);
}

TEST_F(PropertyTreeTest, StringAndBlockArrays) {
  DataNode* n = DATA_Add(nullptr, nullptr, Id(5, 1), V(0), 0);
  Property* s = DATA_Add_Prop(n, nullptr, Id(40, 2, true), "ab", 2);
  EXPECT_EQ(PROP_Arr_Insert(s, 0xFFFFFFFFu, "cdefg", 3), 4u);  // "cde" plus a NUL
  EXPECT_EQ(PROP_Get_Val(s, nullptr, 0), 7u);
  char buf[16];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(PROP_Get_Val(s, buf, 16), 7u);
  EXPECT_EQ(std::string(buf, 7), std::string("ab\0cde\0", 7));
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(PROP_Get_Val(s, buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), std::string("ab\0c\0", 5));
  EXPECT_EQ(PROP_Get_Val(s, buf, 1), 0u);
  EXPECT_EQ(PROP_Arr_Get_Items(s, 1, buf, 3), 3u);
  EXPECT_STREQ(buf, "cd");
  EXPECT_EQ(PROP_Arr_Set_Items(s, 0, "zz", 0), 3u);  // same length: reused
  EXPECT_EQ(PROP_Arr_Set_Items(s, 1, "longer", 0), 7u);
  EXPECT_EQ(PROP_Arr_Set_Items(s, 2, "x", 0), 0u);
  EXPECT_EQ(PROP_Get_Val(s, buf, 16), 10u);
  EXPECT_EQ(std::string(buf, 10), std::string("zz\0longer\0", 10));
  EXPECT_EQ(PROP_Arr_Insert(s, 1, "mid\0", 4), 4u);  // already terminated
  EXPECT_EQ(PROP_Arr_Get_Items(s, 1, buf, 16), 4u);
  EXPECT_STREQ(buf, "mid");

  const unsigned char b1[3] = {1, 2, 3};
  const unsigned char b2[2] = {4, 5};
  Property* b = DATA_Add_Prop(n, nullptr, Id(42, 3, true), b1, 3);
  EXPECT_EQ(PROP_Arr_Insert(b, 0xFFFFFFFFu, b2, 2), 2u);
  EXPECT_EQ(PROP_Arr_Insert(b, 0, b2, 0), 0u);
  unsigned char out[8] = {};
  EXPECT_EQ(PROP_Get_Val(b, nullptr, 0), 5u);
  EXPECT_EQ(PROP_Get_Val(b, out, 4), 4u);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
  EXPECT_EQ(PROP_Arr_Set_Items(b, 1, b1, 3), 3u);
  EXPECT_EQ(PROP_Arr_Get_Items(b, 1, out, 2), 2u);
  EXPECT_EQ(PROP_Arr_Get_Items(b, 1, nullptr, 0), 3u);
  EXPECT_EQ(DATA_Remove(n, nullptr), 1);
}

TEST_F(PropertyTreeTest, FailedAllocationLeavesArraysAsTheyWere) {
  DataNode* n = DATA_Add(nullptr, nullptr, Id(5, 1), V(0), 0);
  const std::uint32_t values[2] = {1, 2};
  Property* d = DATA_Add_Prop(n, nullptr, Id(5, 2, true), values, 8);
  Property* s = DATA_Add_Prop(n, nullptr, Id(40, 3, true), "keep", 4);
  property_test::g_allocations_left = 0;
  EXPECT_EQ(PROP_Arr_Insert(d, 0, values, 8), 0u);
  EXPECT_EQ(PROP_Arr_Insert(s, 0, "new", 0), 0u);
  EXPECT_EQ(DATA_Add(n, nullptr, Id(5, 9), V(0), 0), nullptr);
  EXPECT_EQ(DATA_Add_Prop(n, nullptr, Id(5, 9), V(0), 0), nullptr);
  property_test::g_allocations_left = 1;  // the node, not its handle
  EXPECT_EQ(DATA_Add(n, nullptr, Id(5, 9), V(0), 0), nullptr);
  property_test::g_allocations_left = -1;
  std::uint32_t out[4] = {};
  EXPECT_EQ(PROP_Get_Val(d, out, sizeof out), 8u);
  EXPECT_EQ(out[0], 1u);
  char text[8] = {};
  EXPECT_EQ(PROP_Get_Val(s, text, sizeof text), 5u);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(DATA_Get_FirstEx(n, nullptr, 0), nullptr);
  EXPECT_EQ(DATA_Remove(n, nullptr), 1);
}

TEST_F(PropertyTreeTest, PropCopyRequiresSameTypeAndForm) {
  DataNode* n = DATA_Add(nullptr, nullptr, Id(5, 1), V(0), 0);
  Property* four = DATA_Add_Prop(n, nullptr, Id(5, 2), V(4), 0);
  Property* eight = DATA_Add_Prop(n, nullptr, Id(11, 3), nullptr, 0);
  Property* arr = DATA_Add_Prop(n, nullptr, Id(5, 4, true), nullptr, 0);
  Property* four2 = DATA_Add_Prop(n, nullptr, Id(5, 5), V(0), 0);
  EXPECT_EQ(PROP_Copy(eight, four), nullptr);
  EXPECT_EQ(PROP_Copy(arr, four), nullptr);
  EXPECT_EQ(PROP_Copy(four2, four), four2);
  EXPECT_EQ(DATA_Get_Val(n, nullptr, Id(5, 5), nullptr, 0), 4u);
  std::uint32_t v = 0;
  DATA_Get_Val(n, nullptr, Id(5, 5), &v, 4);
  EXPECT_EQ(v, 4u);

  // Arrays append after what the target holds and keep the source's growth step.
  Property* src = DATA_Add_Prop(n, nullptr, Id(40, 6, true), "one", 3);
  PROP_Arr_Insert(src, 0xFFFFFFFFu, "two", 0);
  PROP_Arr_Delta(src, 3);
  Property* dst = DATA_Add_Prop(n, nullptr, Id(40, 7, true), "zero", 4);
  EXPECT_EQ(PROP_Copy(dst, src), dst);
  char buf[32];
  EXPECT_EQ(PROP_Get_Val(dst, buf, sizeof buf), 13u);
  EXPECT_EQ(std::string(buf, 13), std::string("zero\0one\0two\0", 13));
  EXPECT_EQ(PROP_Arr_Delta(dst, 0), 3u);
  EXPECT_EQ(DATA_Remove(n, nullptr), 1);
}

TEST_F(PropertyTreeTest, DataCopyMergesIntoExistingChildren) {
  // Source: S(id 10, "src") with props and children A, B.
  DataNode* src_parent = DATA_Add(nullptr, nullptr, Id(5, 1), V(0), 0);
  DataNode* s = DATA_Add(src_parent, nullptr, Id(40, 10), "src", 0);
  DATA_Add_Prop(s, nullptr, Id(5, 100), V(1), 0);
  DATA_Add_Prop(s, nullptr, Id(40, 101), "p", 0);
  DataNode* a = DATA_Add(s, nullptr, Id(5, 20), V(2), 0);
  DATA_Add(a, nullptr, Id(5, 30), V(3), 0);
  DATA_Add(s, nullptr, Id(5, 21), V(4), 0);

  // Target already holds a child with S's id, carrying a child of its own and an old prop.
  DataNode* dest = DATA_Add(nullptr, nullptr, Id(5, 2), V(0), 0);
  DataNode* old = DATA_Add(dest, nullptr, Id(40, 10), "old", 0);
  DATA_Add_Prop(old, nullptr, Id(5, 999), V(9), 0);
  DataNode* keep = DATA_Add(old, nullptr, Id(5, 40), V(5), 0);

  EXPECT_EQ(DATA_Copy(dest, nullptr, s, 0), old);
  char text[8];
  EXPECT_EQ(DATA_Get_Val(old, nullptr, 0, text, sizeof text), 4u);
  EXPECT_STREQ(text, "src");
  EXPECT_EQ(DATA_Find_Prop(old, nullptr, Id(5, 999)), nullptr);  // old props replaced
  Property* first = PROP_Get_Next(DATA_Get_First_Prop(old, nullptr));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PROP_Get_Id(first), Id(5, 100));
  Property* second = PROP_Get_Next(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(PROP_Get_Id(second), Id(40, 101));
  EXPECT_EQ(PROP_Get_Next(second), nullptr);  // handle still last
  EXPECT_EQ(PROP_Get_Dad(second), old);
  std::vector<std::uint32_t> ids;
  for (DataNode* c : Children(old)) ids.push_back(DATA_Get_Id(c, nullptr));
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{Id(5, 40), Id(5, 20), Id(5, 21)}));
  EXPECT_EQ(DATA_Get_FirstEx(keep, nullptr, 0), nullptr);
  const std::uint32_t deep[] = {Id(5, 20), Id(5, 30), 0};
  EXPECT_NE(DATA_Find(old, deep), nullptr);

  // Flag 8: no children. Flag 2: only what is under the source. Flag 4: siblings too.
  DataNode* flat = DATA_Copy(nullptr, nullptr, s, DATA_FLAG_NO_CHILDREN);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(DATA_Get_FirstEx(flat, nullptr, 0), nullptr);
  DataNode* holder = DATA_Add(nullptr, nullptr, Id(5, 3), V(0), 0);
  EXPECT_EQ(DATA_Copy(holder, nullptr, s, DATA_FLAG_SKIP_SELF), nullptr);
  EXPECT_EQ(Children(holder).size(), 2u);
  DataNode* holder2 = DATA_Add(nullptr, nullptr, Id(5, 4), V(0), 0);
  EXPECT_NE(DATA_Copy(holder2, nullptr, a, DATA_FLAG_SIBLINGS), nullptr);
  EXPECT_EQ(Children(holder2).size(), 2u);

  // Copying a node into its own subtree is refused.
  EXPECT_EQ(DATA_Copy(a, nullptr, s, 0), nullptr);
  EXPECT_EQ(DATA_Copy(s, nullptr, s, 0), nullptr);

  for (DataNode* n : {src_parent, dest, flat, holder, holder2}) EXPECT_EQ(DATA_Remove(n, nullptr), 1);
}

TEST_F(PropertyTreeTest, PredictedSizesFitTheValues) {
  // The record sizes grow with the kinds' widths in the order of the 32-bit layout.
  EXPECT_EQ(PROP_Predict_Size(Id(1, 1)), 4u);
  EXPECT_EQ(PROP_Predict_Size(Id(0, 1)), 4u);
  EXPECT_EQ(PROP_Predict_Size(Id(50, 1)), 4u);
  EXPECT_EQ(PROP_Predict_Size(Id(2, 1)), 6u);
  EXPECT_EQ(PROP_Predict_Size(Id(3, 1)), 6u);
  EXPECT_EQ(PROP_Predict_Size(Id(5, 1)), 8u);
  EXPECT_EQ(PROP_Predict_Size(Id(10, 1)), 8u);
  EXPECT_EQ(PROP_Predict_Size(Id(11, 1)), 12u);
  EXPECT_EQ(PROP_Predict_Size(Id(13, 1)), 20u);
  EXPECT_EQ(PROP_Predict_Size(Id(40, 1)), 4u + sizeof(void*) + (sizeof(void*) == 8 ? 4u : 0u));
  EXPECT_GE(PROP_Predict_Size(Id(18, 1)), 4u + sizeof(void*));
  EXPECT_EQ(PROP_Predict_Size(Id(42, 1)), 8u + sizeof(void*));
  EXPECT_EQ(PROP_Predict_Size(Id(42, 1, true)), 16u + sizeof(void*));
  EXPECT_EQ(PROP_Predict_Size_Via_Type(5, 1), PROP_Predict_Size(Id(5, 1, true)));
}

}  // namespace
