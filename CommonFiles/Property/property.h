// Typed property tree of the data-signature checker: nodes (DATA_) that each carry an
// own property and a chain of further properties (PROP_), every one named by a 32-bit id.
//
// Id bits: 31 ignored (cleared on creation, ignored in every comparison); 30 array flag;
// 29..24 type code; 23..16 application id; 15..0 number.
// Every operation answers 0 or a null pointer on failure; nothing is logged. All memory
// comes from the allocator pair installed with DATA_Init_Library. No locks: a tree is
// used by one thread at a time.
//
// Value arguments (DATA_Add, DATA_Add_Prop, PROP_Init, PROP_Set_Val, DATA_Set_Val):
// one-, two- and four-byte kinds carry the value itself in the pointer-sized `value`
// (len 0 or the width); eight- and sixteen-byte kinds point to the bytes (null: zeros);
// a narrow string points to its characters (len 0: up to the NUL); a byte block points to
// `len` bytes; an array takes items to append.
//
// Paths: an array of ids ended by an element whose bits 0..30 are zero; null or empty
// means the node itself.
#pragma once

#include <cstdint>

using DATA_Allocator = void* (*)(std::uint32_t size);
using DATA_Liberator = void (*)(void* block);
using DATA_LockProc = void (*)(void* context);

// Read-function form shared by the stream reader's refill function, every stream wrapper
// and the caller's reader at the bottom of a wrapper chain: delivers up to `size` bytes
// into `buffer`, stores the count in `got`, answers non-zero on success.
using DATA_ReadProc = int (*)(void* buffer, std::uint32_t size, std::uint32_t* got, void* context);

// Property record: id, then the value slot of its kind (opaque; use the PROP_ functions).
struct Property;

// Node: four links, then the node's own Property record embedded in the same block.
struct PropHolder;
struct DataNode {
  DataNode* parent;
  DataNode* first_child;
  DataNode* next_sibling;
  PropHolder* props;  // head of the property chain; its last holder is the node handle
};

// Id parts.
constexpr std::uint32_t PROP_ID_IGNORED_BIT = 0x80000000u;
constexpr std::uint32_t PROP_ARRAY_FLAG = 0x40000000u;
constexpr std::uint32_t PROP_TYPE_SHIFT = 24;
constexpr std::uint32_t PROP_TYPE_MASK = 0x3Fu;
// The node handle property: type 18, number 1; its value is the node's address.
constexpr std::uint32_t PROP_NODE_HANDLE_ID = 0x12000001u;
// As a path element: select a child by the position held in a type-7 node's value.
constexpr std::uint32_t DATA_PATH_BY_POSITION = 0x07000001u;

// Flags of DATA_Copy, DATA_Attach, DATA_Get_FirstEx, DATA_Get_LastEx, DATA_Replace_App_ID.
constexpr std::uint32_t DATA_FLAG_SKIP_SELF = 2;   // leave out the node itself
constexpr std::uint32_t DATA_FLAG_SIBLINGS = 4;    // act on siblings
constexpr std::uint32_t DATA_FLAG_NO_CHILDREN = 8; // do not descend

// Library set-up.
int DATA_Init_Library(DATA_Allocator alloc, DATA_Liberator free);
int DATA_Init_LibraryEx(DATA_Allocator alloc, DATA_Liberator free, DATA_LockProc lock,
                        DATA_LockProc unlock, void* context);
int DATA_Deinit_Library();

// Nodes.
DataNode* DATA_Add(DataNode* parent, const std::uint32_t* path, std::uint32_t id,
                   const void* value, std::uint32_t len);
DataNode* DATA_Attach(DataNode* target, const std::uint32_t* path, DataNode* node,
                      std::uint32_t flags);
DataNode* DATA_Insert(DataNode* before, const std::uint32_t* path, DataNode* node);
DataNode* DATA_Detach(DataNode* node, const std::uint32_t* path);
int DATA_Remove(DataNode* node, const std::uint32_t* path);
DataNode* DATA_Copy(DataNode* dest, const std::uint32_t* path, DataNode* src, std::uint32_t flags);
int DATA_Replace_ID(DataNode* node, const std::uint32_t* path, std::uint16_t number);
int DATA_Replace_App_ID(DataNode* node, const std::uint32_t* path, std::uint8_t app,
                        std::uint32_t flags);

// Navigation.
DataNode* DATA_Find(DataNode* node, const std::uint32_t* path);
std::uint32_t DATA_Get_Id(DataNode* node, const std::uint32_t* path);
DataNode* DATA_Get_Dad(DataNode* node, const std::uint32_t* path);
DataNode* DATA_Get_FirstEx(DataNode* node, const std::uint32_t* path, std::uint32_t flags);
DataNode* DATA_Get_LastEx(DataNode* node, const std::uint32_t* path, std::uint32_t flags);
DataNode* DATA_Get_Next(DataNode* node, const std::uint32_t* path);
DataNode* DATA_Get_Prev(DataNode* node, const std::uint32_t* path);
Property* DATA_Get_First_Prop(DataNode* node, const std::uint32_t* path);
Property* PROP_Get_Next(Property* prop);
DataNode* PROP_Get_Dad(Property* prop);

// Node properties.
Property* DATA_Add_Prop(DataNode* node, const std::uint32_t* path, std::uint32_t id,
                        const void* value, std::uint32_t len);
Property* DATA_Find_Prop(DataNode* node, const std::uint32_t* path, std::uint32_t id);
std::uint32_t DATA_Get_Type(DataNode* node, const std::uint32_t* path, std::uint32_t id);
std::uint32_t DATA_Get_Val(DataNode* node, const std::uint32_t* path, std::uint32_t id, void* buf,
                           std::uint32_t size);
std::uint32_t DATA_Set_Val(DataNode* node, const std::uint32_t* path, std::uint32_t id,
                           const void* value, std::uint32_t len);
int DATA_Remove_Prop_ID(DataNode* node, const std::uint32_t* path, std::uint32_t id);
int DATA_Remove_Prop_H(DataNode* node, const std::uint32_t* path, Property* prop);

// Properties.
std::uint32_t PROP_Init(Property* prop, std::uint32_t id, const void* value, std::uint32_t len);
std::uint32_t PROP_Get_Type(const Property* prop);
std::uint32_t PROP_Get_Id(const Property* prop);
std::uint32_t PROP_Predict_Size(std::uint32_t id);
std::uint32_t PROP_Predict_Size_Via_Type(std::uint32_t type, std::uint8_t is_array);
std::uint32_t PROP_Set_Val(Property* prop, const void* value, std::uint32_t len);
std::uint32_t PROP_Get_Val(const Property* prop, void* buf, std::uint32_t size);
Property* PROP_Copy(Property* dst, const Property* src);
void PROP_Free(Property* prop);

// Arrays.
int PROP_Arr_Init(Property* prop);
std::uint32_t PROP_Arr_Count(const Property* prop);
std::uint16_t PROP_Arr_Delta(Property* prop, std::uint16_t delta);
int PROP_Arr_Catch_Mem(Property* prop, std::uint32_t n);
std::uint32_t PROP_Arr_Insert(Property* prop, std::uint32_t index, const void* src, std::uint32_t len);
std::uint32_t PROP_Arr_Set_Items(Property* prop, std::uint32_t index, const void* src,
                                 std::uint32_t len);
std::uint32_t PROP_Arr_Get_Items(const Property* prop, std::uint32_t index, void* buf,
                                 std::uint32_t size);
int PROP_Arr_Free(Property* prop);
