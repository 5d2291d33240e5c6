#include "CommonFiles/Property/property.h"

#include "CommonFiles/Property/property_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Property records are laid out by offsets and read and written with memcpy, so that a
// record can be exactly as long as its kind needs (PROP_Predict_Size) and the id plus
// value of the 32-bit record layout stay in place:
//   offset 0            id
//   offset 4            fixed-width value (1, 2, 4, 8 or 16 bytes)
//   offset 4 / 8        byte block: length, then pointer (pointer-aligned)
//   pointer-aligned     string pointer; the widened slot of type 18 (the node handle
//                       needs the node's full address)
//   offset 4..16        array: count, capacity, delta (16 bits), item size (16 bits),
//                       then the item-block pointer
struct Property;
struct PropHolder {
  PropHolder* next;
};

namespace {

// The installed allocator pair and the optional lock pair guarding set-up.
DATA_Allocator allocator = nullptr;
DATA_Liberator liberator = nullptr;
DATA_LockProc locker = nullptr;
DATA_LockProc unlocker = nullptr;
void* context = nullptr;

constexpr std::uint32_t kIdMask = 0x7FFFFFFFu;
constexpr std::size_t kPtr = sizeof(void*);
constexpr std::size_t RoundUp(std::size_t v, std::size_t a) { return (v + a - 1) / a * a; }
constexpr std::size_t kValueOff = 4;
constexpr std::size_t kPtrSlotOff = RoundUp(4, alignof(void*));
constexpr std::size_t kBlockLenOff = 4;
constexpr std::size_t kBlockPtrOff = RoundUp(8, alignof(void*));
constexpr std::size_t kArrCountOff = 4;
constexpr std::size_t kArrCapOff = 8;
constexpr std::size_t kArrDeltaOff = 12;
constexpr std::size_t kArrItemSizeOff = 14;
constexpr std::size_t kArrItemsOff = RoundUp(16, alignof(void*));

// One byte-block array item.
struct BlockItem {
  std::uint32_t length;
  unsigned char* data;
};

enum class Kind { kNone, kByte, kWord, kDword, kHandle, kQword, kOword, kString, kWide, kBlock, kInvalid };

Kind KindOf(std::uint32_t type) {
  switch (type) {
    case 1: return Kind::kNone;
    case 2: case 6: case 7: return Kind::kByte;
    case 3: case 4: case 8: return Kind::kWord;
    case 5: case 9: case 10: case 14: case 15: return Kind::kDword;
    case 18: return Kind::kHandle;
    case 11: case 12: case 16: case 17: return Kind::kQword;
    case 13: return Kind::kOword;
    case 40: return Kind::kString;
    case 41: return Kind::kWide;
    case 42: return Kind::kBlock;
    default: return Kind::kInvalid;
  }
}

// Width of a fixed-width value or array item; 0 for the other kinds.
std::uint32_t FixedWidth(Kind kind) {
  switch (kind) {
    case Kind::kByte: return 1;
    case Kind::kWord: return 2;
    case Kind::kDword: case Kind::kHandle: return 4;
    case Kind::kQword: return 8;
    case Kind::kOword: return 16;
    default: return 0;
  }
}

bool IsFixed(Kind kind) { return FixedWidth(kind) != 0; }
bool IdsEqual(std::uint32_t a, std::uint32_t b) { return ((a ^ b) & kIdMask) == 0; }
std::uint32_t TypeOfId(std::uint32_t id) { return (id >> PROP_TYPE_SHIFT) & PROP_TYPE_MASK; }
bool IsArrayId(std::uint32_t id) { return (id & PROP_ARRAY_FLAG) != 0; }

void* Allocate(std::size_t size) {
  if (allocator == nullptr || size > 0xFFFFFFFFu) return nullptr;
  return allocator(static_cast<std::uint32_t>(size));
}
void* AllocateZeroed(std::size_t size) {
  void* block = Allocate(size);
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}
void Release(void* block) {
  if (block != nullptr && liberator != nullptr) liberator(block);
}

unsigned char* Bytes(Property* prop) { return reinterpret_cast<unsigned char*>(prop); }
const unsigned char* Bytes(const Property* prop) { return reinterpret_cast<const unsigned char*>(prop); }

template <typename T>
T Load(const Property* prop, std::size_t offset) {
  T value;
  std::memcpy(&value, Bytes(prop) + offset, sizeof value);
  return value;
}
template <typename T>
void Store(Property* prop, std::size_t offset, T value) {
  std::memcpy(Bytes(prop) + offset, &value, sizeof value);
}

std::uint32_t IdOf(const Property* prop) { return Load<std::uint32_t>(prop, 0); }
Kind KindOfProp(const Property* prop) { return KindOf(TypeOfId(IdOf(prop))); }
bool IsArray(const Property* prop) { return IsArrayId(IdOf(prop)); }

char* StringOf(const Property* prop) { return Load<char*>(prop, kPtrSlotOff); }
void SetString(Property* prop, char* s) { Store(prop, kPtrSlotOff, s); }
std::uint32_t BlockLength(const Property* prop) { return Load<std::uint32_t>(prop, kBlockLenOff); }
unsigned char* BlockData(const Property* prop) { return Load<unsigned char*>(prop, kBlockPtrOff); }
void SetBlock(Property* prop, std::uint32_t length, unsigned char* data) {
  Store(prop, kBlockLenOff, length);
  Store(prop, kBlockPtrOff, data);
}

std::uint32_t Count(const Property* prop) { return Load<std::uint32_t>(prop, kArrCountOff); }
void SetCount(Property* prop, std::uint32_t n) { Store(prop, kArrCountOff, n); }
std::uint32_t Capacity(const Property* prop) { return Load<std::uint32_t>(prop, kArrCapOff); }
std::uint16_t Delta(const Property* prop) { return Load<std::uint16_t>(prop, kArrDeltaOff); }
void SetDelta(Property* prop, std::uint16_t d) { Store(prop, kArrDeltaOff, d); }
std::uint16_t ItemSize(const Property* prop) { return Load<std::uint16_t>(prop, kArrItemSizeOff); }
unsigned char* Items(const Property* prop) { return Load<unsigned char*>(prop, kArrItemsOff); }
void SetItems(Property* prop, unsigned char* items, std::uint32_t capacity) {
  Store(prop, kArrItemsOff, items);
  Store(prop, kArrCapOff, capacity);
}

char* StringItem(const Property* prop, std::uint32_t i) {
  char* s;
  std::memcpy(&s, Items(prop) + std::size_t{i} * sizeof(char*), sizeof s);
  return s;
}
void SetStringItem(Property* prop, std::uint32_t i, char* s) {
  std::memcpy(Items(prop) + std::size_t{i} * sizeof(char*), &s, sizeof s);
}
BlockItem GetBlockItem(const Property* prop, std::uint32_t i) {
  BlockItem item;
  std::memcpy(&item, Items(prop) + std::size_t{i} * sizeof(BlockItem), sizeof item);
  return item;
}
void SetBlockItem(Property* prop, std::uint32_t i, BlockItem item) {
  std::memcpy(Items(prop) + std::size_t{i} * sizeof(BlockItem), &item, sizeof item);
}

// An array whose items can be read and written: not type 1, not an invalid type, not the
// unsupported wide strings.
bool IsUsableArray(const Property* prop) {
  if (prop == nullptr || !IsArray(prop)) return false;
  const Kind kind = KindOfProp(prop);
  return kind != Kind::kNone && kind != Kind::kInvalid && kind != Kind::kWide && ItemSize(prop) != 0;
}

// Frees the strings or blocks the items own; the item block and the count stay.
void FreeItemContents(Property* prop) {
  const Kind kind = KindOfProp(prop);
  if (Items(prop) == nullptr) return;
  for (std::uint32_t i = 0; i < Count(prop); ++i) {
    if (kind == Kind::kString || kind == Kind::kWide) {
      Release(StringItem(prop, i));
      SetStringItem(prop, i, nullptr);
    } else if (kind == Kind::kBlock) {
      Release(GetBlockItem(prop, i).data);
      SetBlockItem(prop, i, BlockItem{0, nullptr});
    }
  }
}

char* CopyString(const char* s, std::size_t length) {
  auto* copy = static_cast<char*>(Allocate(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, s, length);
  copy[length] = '\0';
  return copy;
}

// Makes room for one item at `index` (index <= count) by moving the later ones up.
void OpenGap(Property* prop, std::uint32_t index, std::uint32_t n) {
  const std::size_t size = ItemSize(prop);
  unsigned char* items = Items(prop);
  std::memmove(items + (std::size_t{index} + n) * size, items + std::size_t{index} * size,
               (std::size_t{Count(prop)} - index) * size);
}

// --- nodes -------------------------------------------------------------------------

Property* OwnProp(DataNode* node) {
  return reinterpret_cast<Property*>(reinterpret_cast<unsigned char*>(node) + sizeof(DataNode));
}
Property* HolderProp(PropHolder* holder) {
  return reinterpret_cast<Property*>(reinterpret_cast<unsigned char*>(holder) + sizeof(PropHolder));
}
// The link to the next holder sits right before every property: a holder's next field,
// or the node's chain head for the node's own property.
PropHolder* NextHolder(const Property* prop) {
  PropHolder* next;
  std::memcpy(&next, Bytes(prop) - sizeof(PropHolder*), sizeof next);
  return next;
}

std::uint32_t NodeId(DataNode* node) { return IdOf(OwnProp(node)) & kIdMask; }

DataNode* ChildWithId(DataNode* parent, std::uint32_t id, const DataNode* except) {
  for (DataNode* c = parent->first_child; c != nullptr; c = c->next_sibling)
    if (c != except && IdsEqual(NodeId(c), id)) return c;
  return nullptr;
}

// The siblings of `node` counted from its parent's first child, or from the node itself
// when it has no parent.
DataNode* SiblingsStart(DataNode* node) { return node->parent != nullptr ? node->parent->first_child : node; }

bool SiblingHasId(DataNode* start, std::uint32_t id, const DataNode* except) {
  for (DataNode* s = start; s != nullptr; s = s->next_sibling)
    if (s != except && IdsEqual(NodeId(s), id)) return true;
  return false;
}

// Whether `node` is `other` or one of its ancestors.
bool IsSelfOrAncestor(const DataNode* node, const DataNode* other) {
  for (const DataNode* n = other; n != nullptr; n = n->parent)
    if (n == node) return true;
  return false;
}

void AppendChild(DataNode* parent, DataNode* node) {
  node->parent = parent;
  node->next_sibling = nullptr;
  DataNode** link = &parent->first_child;
  while (*link != nullptr) link = &(*link)->next_sibling;
  *link = node;
}

void Unlink(DataNode* node) {
  if (node->parent != nullptr) {
    DataNode** link = &node->parent->first_child;
    while (*link != nullptr && *link != node) link = &(*link)->next_sibling;
    if (*link == node) *link = node->next_sibling;
  }
  node->parent = nullptr;
  node->next_sibling = nullptr;
}

void FreeNodeBlock(DataNode* node) {
  PropHolder* h = node->props;
  while (h != nullptr) {
    PropHolder* next = h->next;
    PROP_Free(HolderProp(h));
    Release(h);
    h = next;
  }
  PROP_Free(OwnProp(node));
  Release(node);
}

// Frees a detached node with its whole subtree, without recursion: deep trees read from
// outside input must not exhaust the stack.
void FreeSubtree(DataNode* root) {
  DataNode* n = root;
  for (;;) {
    if (n->first_child != nullptr) {
      n = n->first_child;
      continue;
    }
    if (n == root) {
      FreeNodeBlock(n);
      return;
    }
    DataNode* parent = n->parent;
    DataNode* next = n->next_sibling;
    parent->first_child = next;
    FreeNodeBlock(n);
    n = next != nullptr ? next : parent;
  }
}

bool SelectsOwnProp(std::uint32_t id) { return (id & 0x7EFFFFFFu) == 0; }

// Frees and unlinks every chained property but the handle.
void ClearChainedProps(DataNode* node) {
  PropHolder** link = &node->props;
  while (*link != nullptr && (*link)->next != nullptr) {
    PropHolder* h = *link;
    *link = h->next;
    PROP_Free(HolderProp(h));
    Release(h);
  }
}

// Copies one node (own value and chained properties) into `dest` as in DATA_Copy.
DataNode* CopyOne(DataNode* dest, DataNode* src) {
  const std::uint32_t id = NodeId(src);
  DataNode* copy = dest != nullptr ? ChildWithId(dest, id, nullptr) : nullptr;
  if (copy != nullptr) {
    PROP_Free(OwnProp(copy));
    ClearChainedProps(copy);
  } else {
    copy = DATA_Add(dest, nullptr, id, nullptr, 0);
    if (copy == nullptr) return nullptr;
  }
  if (PROP_Copy(OwnProp(copy), OwnProp(src)) == nullptr) return nullptr;
  for (Property* p = PROP_Get_Next(OwnProp(src)); p != nullptr; p = PROP_Get_Next(p)) {
    Property* q = DATA_Add_Prop(copy, nullptr, IdOf(p), nullptr, 0);
    if (q == nullptr || PROP_Copy(q, p) == nullptr) return nullptr;
  }
  return copy;
}

void ReplaceApp(DataNode* node, std::uint8_t app) {
  const std::uint32_t id = NodeId(node);
  const std::uint32_t new_id = (id & ~0x00FF0000u) | (std::uint32_t{app} << 16);
  if (SiblingHasId(SiblingsStart(node), new_id, nullptr)) return;
  Store(OwnProp(node), 0, new_id);
}

// Treats `node` and every following sibling; `skip_first` leaves the first one's own id.
void ReplaceAppChain(DataNode* node, std::uint8_t app, std::uint32_t flags, bool skip_first) {
  for (DataNode* m = node; m != nullptr; m = m->next_sibling) {
    if (m != node || !skip_first) ReplaceApp(m, app);
    if ((flags & DATA_FLAG_NO_CHILDREN) == 0 && m->first_child != nullptr)
      ReplaceAppChain(m->first_child, app, flags, false);
  }
}

int InstallPair(DATA_Allocator alloc, DATA_Liberator free) {
  if (alloc == nullptr || free == nullptr) return 0;
  if ((allocator != nullptr && allocator != alloc) || (liberator != nullptr && liberator != free)) return 0;
  allocator = alloc;
  liberator = free;
  return 1;
}

int RemovePair() {
  if (allocator == nullptr || liberator == nullptr) return 0;
  allocator = nullptr;
  liberator = nullptr;
  return 1;
}

}  // namespace

// --- library set-up --------------------------------------------------------------------

int DATA_Init_Library(DATA_Allocator alloc, DATA_Liberator free) { return InstallPair(alloc, free); }

int DATA_Init_LibraryEx(DATA_Allocator alloc, DATA_Liberator free, DATA_LockProc lock,
                        DATA_LockProc unlock, void* ctx) {
  if (lock == nullptr || unlock == nullptr) return InstallPair(alloc, free);
  lock(ctx);
  const int result = InstallPair(alloc, free);
  locker = lock;
  unlocker = unlock;
  context = ctx;
  unlock(ctx);
  return result;
}

int DATA_Deinit_Library() {
  if (locker == nullptr || unlocker == nullptr) return RemovePair();
  DATA_LockProc unlock = unlocker;
  void* ctx = context;
  locker(ctx);
  const int result = RemovePair();
  locker = nullptr;
  unlocker = nullptr;
  context = nullptr;
  unlock(ctx);
  return result;
}

// --- nodes -------------------------------------------------------------------------------

DataNode* DATA_Add(DataNode* parent, const std::uint32_t* path, std::uint32_t id, const void* value,
                   std::uint32_t len) {
  DataNode* dad = DATA_Find(parent, path);
  if (dad != nullptr && ChildWithId(dad, id, nullptr) != nullptr) return nullptr;
  auto* node = static_cast<DataNode*>(AllocateZeroed(sizeof(DataNode) + PROP_Predict_Size(id)));
  if (node == nullptr) return nullptr;
  auto* handle = static_cast<PropHolder*>(
      AllocateZeroed(sizeof(PropHolder) + PROP_Predict_Size(PROP_NODE_HANDLE_ID)));
  PROP_Init(OwnProp(node), id, value, len);
  if (handle == nullptr) {
    PROP_Free(OwnProp(node));
    Release(node);
    return nullptr;
  }
  PROP_Init(HolderProp(handle), PROP_NODE_HANDLE_ID, node, 0);
  node->props = handle;
  if (dad != nullptr) AppendChild(dad, node);
  return node;
}

DataNode* DATA_Attach(DataNode* target, const std::uint32_t* path, DataNode* node, std::uint32_t flags) {
  if (node == nullptr) return nullptr;
  DataNode* to = DATA_Find(target, path);
  if (to == nullptr) {
    Unlink(node);
    return node;
  }
  // A node cannot go under itself or its own subtree.
  const std::uint32_t id = NodeId(node);
  if ((flags & DATA_FLAG_SIBLINGS) != 0) {
    if (node == to || (to->parent != nullptr && IsSelfOrAncestor(node, to->parent))) return nullptr;
    if (SiblingHasId(SiblingsStart(to), id, node)) return nullptr;
    Unlink(node);
    DataNode* last = to;
    while (last->next_sibling != nullptr) last = last->next_sibling;
    last->next_sibling = node;
    node->parent = to->parent;
    return node;
  }
  if (IsSelfOrAncestor(node, to)) return nullptr;
  if (ChildWithId(to, id, node) != nullptr) return nullptr;
  Unlink(node);
  AppendChild(to, node);
  return node;
}

DataNode* DATA_Insert(DataNode* before, const std::uint32_t* path, DataNode* node) {
  DataNode* at = DATA_Find(before, path);
  if (at == nullptr || node == nullptr || at->parent == nullptr) return nullptr;
  if (IsSelfOrAncestor(node, at)) return nullptr;
  DataNode* dad = at->parent;
  if (ChildWithId(dad, NodeId(node), node) != nullptr) return nullptr;
  Unlink(node);
  DataNode** link = &dad->first_child;
  while (*link != at) link = &(*link)->next_sibling;
  node->parent = dad;
  node->next_sibling = at;
  *link = node;
  return node;
}

DataNode* DATA_Detach(DataNode* node, const std::uint32_t* path) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr) return nullptr;
  Unlink(n);
  return n;
}

int DATA_Remove(DataNode* node, const std::uint32_t* path) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr) return 0;
  Unlink(n);
  FreeSubtree(n);
  return 1;
}

DataNode* DATA_Copy(DataNode* dest, const std::uint32_t* path, DataNode* src, std::uint32_t flags) {
  if (src == nullptr) return nullptr;
  DataNode* to = DATA_Find(dest, path);
  // Copying into the source's own subtree would copy its own copies without end.
  if (to != nullptr && IsSelfOrAncestor(src, to)) return nullptr;
  DataNode* copy = nullptr;
  DataNode* target = nullptr;
  if ((flags & DATA_FLAG_SKIP_SELF) == 0) {
    copy = CopyOne(to, src);
    if (copy == nullptr) return nullptr;
    if ((flags & DATA_FLAG_SIBLINGS) != 0) {
      for (DataNode* s = src->next_sibling; s != nullptr; s = s->next_sibling)
        if (DATA_Copy(to, nullptr, s, flags & ~(DATA_FLAG_SKIP_SELF | DATA_FLAG_SIBLINGS)) == nullptr) break;
    }
    target = copy;
  } else {
    target = to;
  }
  if ((flags & DATA_FLAG_NO_CHILDREN) == 0 && src->first_child != nullptr && target != nullptr)
    DATA_Copy(target, nullptr, src->first_child,
              (flags & ~(DATA_FLAG_SKIP_SELF | DATA_FLAG_SIBLINGS)) | DATA_FLAG_SIBLINGS);
  return copy;
}

int DATA_Replace_ID(DataNode* node, const std::uint32_t* path, std::uint16_t number) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr) return 0;
  const std::uint32_t new_id = (NodeId(n) & ~0xFFFFu) | number;
  if (SiblingHasId(SiblingsStart(n), new_id, nullptr)) return 0;
  Store(OwnProp(n), 0, new_id);
  return 1;
}

int DATA_Replace_App_ID(DataNode* node, const std::uint32_t* path, std::uint8_t app, std::uint32_t flags) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr) return 0;
  ReplaceAppChain(n, app, flags, (flags & DATA_FLAG_SKIP_SELF) != 0);
  return 1;
}

// --- navigation ----------------------------------------------------------------------------

DataNode* DATA_Find(DataNode* node, const std::uint32_t* path) {
  if (node == nullptr) return nullptr;
  if (path == nullptr) return node;
  DataNode* current = node;
  for (const std::uint32_t* e = path; (*e & kIdMask) != 0; ++e) {
    DataNode* next = nullptr;
    if (IdsEqual(*e, DATA_PATH_BY_POSITION)) {
      std::uint32_t position = 0;
      if (TypeOfId(NodeId(current)) == 7 && !IsArrayId(NodeId(current)))
        position = Load<std::uint8_t>(OwnProp(current), kValueOff);
      next = current->first_child;
      for (std::uint32_t i = 0; i < position && next != nullptr; ++i) next = next->next_sibling;
    } else {
      next = ChildWithId(current, *e, nullptr);
    }
    if (next == nullptr) return nullptr;
    current = next;
  }
  return current;
}

std::uint32_t DATA_Get_Id(DataNode* node, const std::uint32_t* path) {
  DataNode* n = DATA_Find(node, path);
  return n != nullptr ? NodeId(n) : 0;
}

DataNode* DATA_Get_Dad(DataNode* node, const std::uint32_t* path) {
  DataNode* n = DATA_Find(node, path);
  return n != nullptr ? n->parent : nullptr;
}

DataNode* DATA_Get_FirstEx(DataNode* node, const std::uint32_t* path, std::uint32_t flags) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr) return nullptr;
  if ((flags & DATA_FLAG_SIBLINGS) != 0) return n->parent != nullptr ? n->parent->first_child : nullptr;
  return n->first_child;
}

DataNode* DATA_Get_LastEx(DataNode* node, const std::uint32_t* path, std::uint32_t flags) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr) return nullptr;
  DataNode* last = (flags & DATA_FLAG_SIBLINGS) != 0 ? n : n->first_child;
  while (last != nullptr && last->next_sibling != nullptr) last = last->next_sibling;
  return last;
}

DataNode* DATA_Get_Next(DataNode* node, const std::uint32_t* path) {
  DataNode* n = DATA_Find(node, path);
  return n != nullptr ? n->next_sibling : nullptr;
}

DataNode* DATA_Get_Prev(DataNode* node, const std::uint32_t* path) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr || n->parent == nullptr) return nullptr;
  DataNode* prev = nullptr;
  for (DataNode* c = n->parent->first_child; c != nullptr && c != n; c = c->next_sibling) prev = c;
  return prev;
}

Property* DATA_Get_First_Prop(DataNode* node, const std::uint32_t* path) {
  DataNode* n = DATA_Find(node, path);
  return n != nullptr ? OwnProp(n) : nullptr;
}

Property* PROP_Get_Next(Property* prop) {
  if (prop == nullptr) return nullptr;
  PropHolder* next = NextHolder(prop);
  if (next == nullptr) return nullptr;
  Property* p = HolderProp(next);
  if (next->next == nullptr && IdsEqual(IdOf(p), PROP_NODE_HANDLE_ID)) return nullptr;
  return p;
}

DataNode* PROP_Get_Dad(Property* prop) {
  if (prop == nullptr) return nullptr;
  Property* p = prop;
  while (PropHolder* next = NextHolder(p)) p = HolderProp(next);
  if (!IdsEqual(IdOf(p), PROP_NODE_HANDLE_ID)) return nullptr;
  return reinterpret_cast<DataNode*>(Load<std::uintptr_t>(p, kPtrSlotOff));
}

// --- node properties ---------------------------------------------------------------------

Property* DATA_Add_Prop(DataNode* node, const std::uint32_t* path, std::uint32_t id, const void* value,
                        std::uint32_t len) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr || DATA_Find_Prop(n, nullptr, id) != nullptr) return nullptr;
  auto* holder = static_cast<PropHolder*>(AllocateZeroed(sizeof(PropHolder) + PROP_Predict_Size(id)));
  if (holder == nullptr) return nullptr;
  // Before the last holder, so that the node handle stays last.
  PropHolder** link = &n->props;
  while (*link != nullptr && (*link)->next != nullptr) link = &(*link)->next;
  holder->next = *link;
  *link = holder;
  Property* prop = HolderProp(holder);
  PROP_Init(prop, id, value, len);
  return prop;
}

Property* DATA_Find_Prop(DataNode* node, const std::uint32_t* path, std::uint32_t id) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr) return nullptr;
  if (SelectsOwnProp(id)) return OwnProp(n);
  for (PropHolder* h = n->props; h != nullptr; h = h->next)
    if (IdsEqual(IdOf(HolderProp(h)), id)) return HolderProp(h);
  return nullptr;
}

std::uint32_t DATA_Get_Type(DataNode* node, const std::uint32_t* path, std::uint32_t id) {
  return PROP_Get_Type(DATA_Find_Prop(node, path, id));
}

std::uint32_t DATA_Get_Val(DataNode* node, const std::uint32_t* path, std::uint32_t id, void* buf,
                           std::uint32_t size) {
  return PROP_Get_Val(DATA_Find_Prop(node, path, id), buf, size);
}

std::uint32_t DATA_Set_Val(DataNode* node, const std::uint32_t* path, std::uint32_t id, const void* value,
                           std::uint32_t len) {
  return PROP_Set_Val(DATA_Find_Prop(node, path, id), value, len);
}

int DATA_Remove_Prop_ID(DataNode* node, const std::uint32_t* path, std::uint32_t id) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr || IdsEqual(id, PROP_NODE_HANDLE_ID) || SelectsOwnProp(id) || IdsEqual(id, NodeId(n)))
    return 0;
  for (PropHolder** link = &n->props; *link != nullptr; link = &(*link)->next) {
    PropHolder* h = *link;
    if (IdsEqual(IdOf(HolderProp(h)), id)) {
      *link = h->next;
      PROP_Free(HolderProp(h));
      Release(h);
      return 1;
    }
  }
  return 0;
}

int DATA_Remove_Prop_H(DataNode* node, const std::uint32_t* path, Property* prop) {
  DataNode* n = DATA_Find(node, path);
  if (n == nullptr || prop == nullptr || prop == OwnProp(n) || IdsEqual(IdOf(prop), PROP_NODE_HANDLE_ID))
    return 0;
  for (PropHolder** link = &n->props; *link != nullptr; link = &(*link)->next) {
    PropHolder* h = *link;
    if (HolderProp(h) == prop) {
      *link = h->next;
      PROP_Free(prop);
      Release(h);
      return 1;
    }
  }
  return 0;
}

// --- properties ----------------------------------------------------------------------------

std::uint32_t PROP_Init(Property* prop, std::uint32_t id, const void* value, std::uint32_t len) {
  if (prop == nullptr) return 0;
  Store(prop, 0, id & kIdMask);
  if (IsArrayId(id)) {
    if (PROP_Arr_Init(prop) == 0) return 0;
    if (value != nullptr && len != 0) return PROP_Arr_Insert(prop, 0xFFFFFFFFu, value, len);
    return 1;
  }
  const std::uint32_t type = TypeOfId(id);
  if (type > 42) return 0;
  const Kind kind = KindOf(type);
  if (kind == Kind::kString || kind == Kind::kWide) SetString(prop, nullptr);
  if (kind == Kind::kBlock) SetBlock(prop, 0, nullptr);
  return PROP_Set_Val(prop, value, len);
}

std::uint32_t PROP_Get_Type(const Property* prop) {
  return prop != nullptr ? TypeOfId(IdOf(prop)) : 0x01000000u;
}

std::uint32_t PROP_Get_Id(const Property* prop) { return prop != nullptr ? IdOf(prop) & kIdMask : 0x01000000u; }

std::uint32_t PROP_Predict_Size(std::uint32_t id) {
  return PROP_Predict_Size_Via_Type(TypeOfId(id), IsArrayId(id) ? 1 : 0);
}

std::uint32_t PROP_Predict_Size_Via_Type(std::uint32_t type, std::uint8_t is_array) {
  if (is_array != 0) return static_cast<std::uint32_t>(kArrItemsOff + kPtr);
  const Kind kind = KindOf(type);
  switch (kind) {
    case Kind::kByte: case Kind::kWord: return kValueOff + 2;
    case Kind::kDword: case Kind::kQword: case Kind::kOword:
      return static_cast<std::uint32_t>(kValueOff + FixedWidth(kind));
    case Kind::kHandle: case Kind::kString: case Kind::kWide:
      return static_cast<std::uint32_t>(kPtrSlotOff + kPtr);
    case Kind::kBlock: return static_cast<std::uint32_t>(kBlockPtrOff + kPtr);
    default: return 4;
  }
}

std::uint32_t PROP_Set_Val(Property* prop, const void* value, std::uint32_t len) {
  if (prop == nullptr) return 0;
  if (IsArray(prop)) {
    if (value != nullptr && len != 0) return PROP_Arr_Insert(prop, 0xFFFFFFFFu, value, len);
    return static_cast<std::uint32_t>(PROP_Arr_Free(prop));
  }
  const Kind kind = KindOfProp(prop);
  const auto raw = reinterpret_cast<std::uintptr_t>(value);
  switch (kind) {
    case Kind::kByte:
      if (len != 0 && len != 1) return 0;
      Store(prop, kValueOff, static_cast<std::uint8_t>(raw));
      return 1;
    case Kind::kWord:
      if (len != 0 && len != 2) return 0;
      Store(prop, kValueOff, static_cast<std::uint16_t>(raw));
      return 2;
    case Kind::kDword:
      if (len != 0 && len != 4) return 0;
      Store(prop, kValueOff, static_cast<std::uint32_t>(raw));
      return 4;
    case Kind::kHandle:
      if (len != 0 && len != 4) return 0;
      Store(prop, kPtrSlotOff, raw);
      return 4;
    case Kind::kQword:
    case Kind::kOword: {
      const std::uint32_t width = FixedWidth(kind);
      if (value == nullptr) {
        std::memset(Bytes(prop) + kValueOff, 0, width);
        return width;
      }
      if (len != 0 && len != width) return 0;
      std::memcpy(Bytes(prop) + kValueOff, value, width);
      return width;
    }
    case Kind::kString: {
      char* current = StringOf(prop);
      if (value == nullptr) {
        Release(current);
        SetString(prop, nullptr);
        return 0;
      }
      const auto* text = static_cast<const char*>(value);
      const std::size_t length = len != 0 ? len : std::strlen(text);
      if (current == nullptr || std::strlen(current) != length) {
        char* fresh = CopyString(text, length);
        Release(current);
        SetString(prop, fresh);
        return fresh != nullptr ? static_cast<std::uint32_t>(length + 1) : 0;
      }
      std::memmove(current, text, length);
      current[length] = '\0';
      return static_cast<std::uint32_t>(length + 1);
    }
    case Kind::kBlock: {
      unsigned char* current = BlockData(prop);
      if (value == nullptr || len == 0) {
        Release(current);
        SetBlock(prop, 0, nullptr);
        return len;
      }
      if (current == nullptr || BlockLength(prop) != len) {
        auto* fresh = static_cast<unsigned char*>(Allocate(len));
        if (fresh != nullptr) std::memcpy(fresh, value, len);
        Release(current);
        SetBlock(prop, fresh != nullptr ? len : 0, fresh);
        return fresh != nullptr ? len : 0;
      }
      std::memmove(current, value, len);
      return len;
    }
    default:
      return 0;
  }
}

std::uint32_t PROP_Get_Val(const Property* prop, void* buf, std::uint32_t size) {
  if (prop == nullptr) return 0;
  const Kind kind = KindOfProp(prop);
  auto* out = static_cast<unsigned char*>(buf);
  if (IsArray(prop)) {
    if (!IsUsableArray(prop)) return 0;
    const std::uint32_t count = Count(prop);
    if (IsFixed(kind)) {
      const std::uint32_t item = ItemSize(prop);
      if (out == nullptr) return count * item;
      const std::uint32_t n = std::min(size / item, count);
      if (n != 0) std::memcpy(out, Items(prop), std::size_t{n} * item);
      return n * item;
    }
    if (kind == Kind::kString) {
      if (out == nullptr) {
        std::uint32_t need = 0;
        for (std::uint32_t i = 0; i < count; ++i)
          if (const char* s = StringItem(prop, i)) need += static_cast<std::uint32_t>(std::strlen(s) + 1);
        return need;
      }
      if (count == 0 || size < 2) return 0;
      std::uint32_t written = 0;
      for (std::uint32_t i = 0; i < count && size - written >= 2; ++i) {
        const char* s = StringItem(prop, i);
        if (s == nullptr) continue;
        const std::size_t length = std::strlen(s);
        const std::uint32_t room = size - written;
        if (length + 1 <= room) {
          std::memcpy(out + written, s, length + 1);
          written += static_cast<std::uint32_t>(length + 1);
        } else {
          std::memcpy(out + written, s, room - 1);
          out[size - 1] = '\0';
          written = size;
        }
      }
      return written;
    }
    // Byte blocks.
    if (out == nullptr) {
      std::uint32_t need = 0;
      for (std::uint32_t i = 0; i < count; ++i) need += GetBlockItem(prop, i).length;
      return need;
    }
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < count && written < size; ++i) {
      const BlockItem item = GetBlockItem(prop, i);
      const std::uint32_t take = std::min(item.length, size - written);
      if (take != 0) std::memcpy(out + written, item.data, take);
      written += take;
    }
    return written;
  }
  switch (kind) {
    case Kind::kByte: case Kind::kWord: case Kind::kDword: case Kind::kQword: case Kind::kOword:
    case Kind::kHandle: {
      const std::uint32_t width = FixedWidth(kind);
      if (out == nullptr) return width;
      if (size < width) return 0;
      if (kind == Kind::kHandle) {
        const auto low = static_cast<std::uint32_t>(Load<std::uintptr_t>(prop, kPtrSlotOff));
        std::memcpy(out, &low, 4);
      } else {
        std::memcpy(out, Bytes(prop) + kValueOff, width);
      }
      return width;
    }
    case Kind::kString: {
      const char* s = StringOf(prop);
      if (s == nullptr) {
        if (out != nullptr && size > 0) out[0] = '\0';
        return 0;
      }
      const auto need = static_cast<std::uint32_t>(std::strlen(s) + 1);
      if (out == nullptr) return need;
      if (need <= size) {
        std::memcpy(out, s, need);
        return need;
      }
      if (size == 0) return 0;
      std::memcpy(out, s, size - 1);
      out[size - 1] = '\0';
      return size;
    }
    case Kind::kBlock: {
      const unsigned char* data = BlockData(prop);
      if (data == nullptr) return 0;
      const std::uint32_t length = BlockLength(prop);
      if (out == nullptr) return length;
      if (length <= size) {
        std::memcpy(out, data, length);
        return length;
      }
      if (size == 0) return 0;
      std::memcpy(out, data, size);
      return size;
    }
    default:
      return 0;
  }
}

Property* PROP_Copy(Property* dst, const Property* src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  if (TypeOfId(IdOf(dst)) != TypeOfId(IdOf(src)) || IsArray(dst) != IsArray(src)) return nullptr;
  const Kind kind = KindOfProp(src);
  if (!IsArray(src)) {
    switch (kind) {
      case Kind::kByte: case Kind::kWord: case Kind::kDword: case Kind::kQword: case Kind::kOword:
        std::memcpy(Bytes(dst) + kValueOff, Bytes(src) + kValueOff, FixedWidth(kind));
        return dst;
      case Kind::kHandle:
        Store(dst, kPtrSlotOff, Load<std::uintptr_t>(src, kPtrSlotOff));
        return dst;
      case Kind::kString: {
        const char* s = StringOf(src);
        PROP_Set_Val(dst, s, 0);
        return s == nullptr || StringOf(dst) != nullptr ? dst : nullptr;
      }
      case Kind::kBlock: {
        const unsigned char* data = BlockData(src);
        PROP_Set_Val(dst, data, BlockLength(src));
        return data == nullptr || BlockLength(src) == 0 || BlockData(dst) != nullptr ? dst : nullptr;
      }
      default:
        return dst;
    }
  }
  if (!IsUsableArray(src) || !IsUsableArray(dst)) return dst;
  const std::uint32_t count = Count(src);
  const std::uint16_t src_delta = Delta(src);
  if (count == 0) return dst;
  // One growth takes all the items.
  const std::uint32_t d = src_delta != 0 ? src_delta : 1;
  const std::uint32_t grow = count > d ? (count + d - 1) / d * d : d;
  SetDelta(dst, static_cast<std::uint16_t>(std::min<std::uint32_t>(grow, 0xFFFF)));
  bool ok = true;
  if (IsFixed(kind)) {
    ok = PROP_Arr_Insert(dst, 0xFFFFFFFFu, Items(src), count * ItemSize(src)) != 0;
  } else if (kind == Kind::kString) {
    for (std::uint32_t i = 0; i < count && ok; ++i)
      if (const char* s = StringItem(src, i)) ok = PROP_Arr_Insert(dst, 0xFFFFFFFFu, s, 0) != 0;
  } else {
    for (std::uint32_t i = 0; i < count && ok; ++i) {
      const BlockItem item = GetBlockItem(src, i);
      if (item.length != 0) {
        ok = PROP_Arr_Insert(dst, 0xFFFFFFFFu, item.data, item.length) != 0;
      } else if ((ok = PROP_Arr_Catch_Mem(dst, 1) != 0)) {
        // An empty block item has no bytes to insert: append it as it is.
        SetBlockItem(dst, Count(dst), BlockItem{0, nullptr});
        SetCount(dst, Count(dst) + 1);
      }
    }
  }
  SetDelta(dst, src_delta);
  return ok ? dst : nullptr;
}

void PROP_Free(Property* prop) {
  if (prop == nullptr) return;
  const Kind kind = KindOfProp(prop);
  if (IsArray(prop)) {
    if (kind == Kind::kNone || kind == Kind::kInvalid) return;
    FreeItemContents(prop);
    Release(Items(prop));
    SetItems(prop, nullptr, 0);
    SetCount(prop, 0);
    return;
  }
  if (kind == Kind::kString || kind == Kind::kWide) {
    Release(StringOf(prop));
    SetString(prop, nullptr);
  } else if (kind == Kind::kBlock) {
    Release(BlockData(prop));
    SetBlock(prop, 0, nullptr);
  }
}

// --- arrays --------------------------------------------------------------------------------

int PROP_Arr_Init(Property* prop) {
  if (prop == nullptr) return 0;
  const Kind kind = KindOfProp(prop);
  std::uint16_t item = 0;
  if (IsFixed(kind)) item = static_cast<std::uint16_t>(FixedWidth(kind));
  else if (kind == Kind::kString || kind == Kind::kWide) item = sizeof(char*);
  else if (kind == Kind::kBlock) item = sizeof(BlockItem);
  SetCount(prop, 0);
  SetItems(prop, nullptr, 0);
  SetDelta(prop, 1);
  Store(prop, kArrItemSizeOff, static_cast<std::uint16_t>(item != 0 ? item : 1));
  return item != 0 ? 1 : 0;
}

std::uint32_t PROP_Arr_Count(const Property* prop) {
  if (prop == nullptr || !IsArray(prop) || KindOfProp(prop) == Kind::kNone) return 0;
  return Count(prop);
}

std::uint16_t PROP_Arr_Delta(Property* prop, std::uint16_t delta) {
  if (prop == nullptr || !IsArray(prop) || KindOfProp(prop) == Kind::kNone) return 0;
  const std::uint16_t old = Delta(prop);
  if (delta != 0) SetDelta(prop, delta);
  return old;
}

int PROP_Arr_Catch_Mem(Property* prop, std::uint32_t n) {
  if (!IsUsableArray(prop)) return 0;
  const std::uint64_t need = std::uint64_t{Count(prop)} + n;
  const std::uint64_t capacity = Capacity(prop);
  if (capacity >= need) return 1;
  const std::uint64_t step = Delta(prop) != 0 ? Delta(prop) : 1;
  const std::uint64_t new_capacity = capacity + (need - capacity + step - 1) / step * step;
  const std::uint64_t bytes = new_capacity * ItemSize(prop);
  if (new_capacity > 0xFFFFFFFFu || bytes > 0xFFFFFFFFu) return 0;
  auto* block = static_cast<unsigned char*>(Allocate(static_cast<std::size_t>(bytes)));
  if (block == nullptr) return 0;
  const std::size_t used = std::size_t{Count(prop)} * ItemSize(prop);
  if (used != 0) std::memcpy(block, Items(prop), used);
  std::memset(block + used, 0, static_cast<std::size_t>(bytes) - used);
  Release(Items(prop));
  SetItems(prop, block, static_cast<std::uint32_t>(new_capacity));
  return 1;
}

std::uint32_t PROP_Arr_Insert(Property* prop, std::uint32_t index, const void* src, std::uint32_t len) {
  if (src == nullptr || !IsUsableArray(prop)) return 0;
  const Kind kind = KindOfProp(prop);
  index = std::min(index, Count(prop));
  if (kind == Kind::kString) {
    const auto* text = static_cast<const char*>(src);
    std::size_t length;  // characters, without the terminator
    if (len == 0) length = std::strlen(text);
    else length = text[len - 1] == '\0' ? len - 1 : len;
    char* copy = CopyString(text, length);
    if (copy == nullptr) return 0;
    if (PROP_Arr_Catch_Mem(prop, 1) == 0) {
      Release(copy);
      return 0;
    }
    OpenGap(prop, index, 1);
    SetStringItem(prop, index, copy);
    SetCount(prop, Count(prop) + 1);
    return static_cast<std::uint32_t>(length + 1);
  }
  if (len == 0) return 0;
  if (kind == Kind::kBlock) {
    auto* copy = static_cast<unsigned char*>(Allocate(len));
    if (copy == nullptr) return 0;
    std::memcpy(copy, src, len);
    if (PROP_Arr_Catch_Mem(prop, 1) == 0) {
      Release(copy);
      return 0;
    }
    OpenGap(prop, index, 1);
    SetBlockItem(prop, index, BlockItem{len, copy});
    SetCount(prop, Count(prop) + 1);
    return len;
  }
  const std::uint32_t item = ItemSize(prop);
  const std::uint32_t n = len / item;
  if (n == 0 || PROP_Arr_Catch_Mem(prop, n) == 0) return 0;
  OpenGap(prop, index, n);
  std::memcpy(Items(prop) + std::size_t{index} * item, src, std::size_t{n} * item);
  SetCount(prop, Count(prop) + n);
  return n * item;
}

std::uint32_t PROP_Arr_Set_Items(Property* prop, std::uint32_t index, const void* src, std::uint32_t len) {
  if (src == nullptr || !IsUsableArray(prop)) return 0;
  const Kind kind = KindOfProp(prop);
  const std::uint32_t count = Count(prop);
  if (IsFixed(kind)) {
    const std::uint32_t item = ItemSize(prop);
    const std::uint32_t n = len / item;
    if (index > count || n == 0) return 0;
    const std::uint32_t over = std::min(n, count - index);
    if (over != 0) std::memcpy(Items(prop) + std::size_t{index} * item, src, std::size_t{over} * item);
    std::uint32_t appended = 0;
    if (n > over)
      appended = PROP_Arr_Insert(prop, 0xFFFFFFFFu, static_cast<const unsigned char*>(src) + std::size_t{over} * item,
                                 (n - over) * item);
    return over * item + appended;
  }
  if (index >= count) return 0;
  if (kind == Kind::kString) {
    const auto* text = static_cast<const char*>(src);
    if (len == 0) len = static_cast<std::uint32_t>(std::strlen(text) + 1);
    char* current = StringItem(prop, index);
    if (current == nullptr || std::strlen(current) != len - 1) {
      Release(current);
      current = static_cast<char*>(Allocate(len));
      SetStringItem(prop, index, current);
      if (current == nullptr) return 0;
    }
    std::memmove(current, text, len - 1);
    current[len - 1] = '\0';
    return len;
  }
  if (len == 0) return 0;
  BlockItem item = GetBlockItem(prop, index);
  if (item.data == nullptr || item.length != len) {
    Release(item.data);
    item.data = static_cast<unsigned char*>(Allocate(len));
    item.length = item.data != nullptr ? len : 0;
    SetBlockItem(prop, index, item);
    if (item.data == nullptr) return 0;
  }
  std::memmove(item.data, src, len);
  return len;
}

std::uint32_t PROP_Arr_Get_Items(const Property* prop, std::uint32_t index, void* buf, std::uint32_t size) {
  if (!IsUsableArray(prop) || index >= Count(prop)) return 0;
  const Kind kind = KindOfProp(prop);
  auto* out = static_cast<unsigned char*>(buf);
  if (IsFixed(kind)) {
    const std::uint32_t item = ItemSize(prop);
    const std::uint32_t left = Count(prop) - index;
    if (out == nullptr) return left * item;
    const std::uint32_t n = std::min(size / item, left);
    std::memcpy(out, Items(prop) + std::size_t{index} * item, std::size_t{n} * item);
    return n * item;
  }
  if (kind == Kind::kString) {
    const char* s = StringItem(prop, index);
    if (s == nullptr) {
      if (out != nullptr && size > 0) out[0] = '\0';
      return 0;
    }
    const auto need = static_cast<std::uint32_t>(std::strlen(s) + 1);
    if (out == nullptr) return need;
    if (size == 0) return 0;
    const std::uint32_t k = std::min(need, size);
    std::memcpy(out, s, k - 1);
    out[k - 1] = '\0';
    return k;
  }
  const BlockItem item = GetBlockItem(prop, index);
  if (out == nullptr) return item.length;
  if (size == 0) return 0;
  const std::uint32_t k = std::min(item.length, size);
  if (k != 0) std::memcpy(out, item.data, k);
  return k;
}

int PROP_Arr_Free(Property* prop) {
  if (prop == nullptr || !IsArray(prop) || KindOfProp(prop) == Kind::kNone) return 0;
  if (KindOfProp(prop) != Kind::kInvalid) FreeItemContents(prop);
  SetCount(prop, 0);
  return 1;
}

// --- steps for the stream reader ------------------------------------------------------------

namespace property_internal {

void* Allocate(std::uint32_t size) { return ::Allocate(size); }

void Release(void* block) { ::Release(block); }

int AppendEmptyItem(Property* prop) {
  if (!IsUsableArray(prop)) return 0;
  const Kind kind = KindOfProp(prop);
  if (kind != Kind::kString && kind != Kind::kBlock) return 0;
  if (PROP_Arr_Catch_Mem(prop, 1) == 0) return 0;
  if (kind == Kind::kString) SetStringItem(prop, Count(prop), nullptr);
  else SetBlockItem(prop, Count(prop), BlockItem{0, nullptr});
  SetCount(prop, Count(prop) + 1);
  return 1;
}

}  // namespace property_internal
