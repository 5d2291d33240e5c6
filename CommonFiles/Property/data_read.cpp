#include "CommonFiles/Property/data_read.h"

#include <cstring>

#include "CommonFiles/Property/crc.h"
#include "CommonFiles/Property/property_internal.h"

namespace {

constexpr std::uint16_t kMagic = 0xADAD;
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kInitialBlockSize = 1020;
constexpr std::uint32_t kRegisterPreset = 0xFFFFFFFFu;
constexpr std::uint32_t kIdMask = 0x7FFFFFFFu;
constexpr std::uint32_t kEndOfPropsA = 0x09000001u;
constexpr std::uint32_t kEndOfPropsB = 0x12000001u;
constexpr std::uint8_t kHasValue = 1;
constexpr std::uint8_t kHasChild = 2;
constexpr std::uint8_t kHasSiblings = 4;
constexpr std::uint8_t kEndOfSiblings = 0xFF;
constexpr std::uint16_t kNoString = 0xFFFF;
// Node records nest through children and sibling lists; the bound keeps a crafted
// stream from exhausting the stack.
constexpr int kMaxDepth = 1024;

struct Reader {
  unsigned char* buffer;
  std::uint32_t capacity;
  std::uint32_t valid;     // bytes valid in the buffer
  std::uint32_t position;  // next unread byte
  std::uint32_t total;     // bytes handed out
  std::uint32_t crc;
  std::uint32_t counted;   // bytes counted in the current CRC block
  std::uint32_t block;     // CRC block size; 0: no check words
  bool check_boundary;
  bool end_of_input;
  std::uint32_t last_filled;
  DATA_ReadProc refill;
  void* context;
};

// Refills the used-up buffer. False at the end of the input or when the refill fails.
bool Refill(Reader& r) {
  if (r.refill == nullptr) return false;
  if (r.end_of_input && r.last_filled == 0) return false;
  r.end_of_input = true;
  r.valid = 0;
  r.position = 0;
  std::uint32_t filled = 0;
  if (r.refill(r.buffer, r.capacity, &filled, r.context) == 0) return false;
  if (filled > r.capacity) return false;  // a refill cannot have written past the buffer
  r.valid = filled;
  r.last_filled = filled;
  return true;
}

// Copies n bytes out of the buffer, refilling it whenever it is used up, and runs them
// through the CRC register.
bool Take(Reader& r, unsigned char* out, std::uint32_t n) {
  for (;;) {
    const std::uint32_t available = r.valid - r.position;
    const std::uint32_t take = available > n ? n : available;
    if (take != 0) {
      std::memcpy(out, r.buffer + r.position, take);
      if (r.block != 0) {
        r.crc = CountCRC32WithCRC(take, out, r.crc);
        r.counted += take;
      }
      r.position += take;
      r.total += take;
      out += take;
      n -= take;
    }
    if (r.position < r.valid) return true;  // request served, bytes remain
    // The buffer is used up: refill at once, also after the last byte of a request.
    if (r.refill == nullptr) return n == 0;
    if (!Refill(r)) return false;
    if (n == 0) return true;
  }
}

// Hands out n bytes, checking the stored check word at every block boundary.
bool GetBytes(Reader& r, unsigned char* out, std::uint32_t n) {
  while (r.block != 0 && r.check_boundary && r.counted + static_cast<std::uint64_t>(n) >= r.block) {
    const std::uint32_t rest = r.block - r.counted;
    r.check_boundary = false;
    bool ok = Take(r, out, rest);
    const std::uint32_t expected = r.crc;
    r.counted = 0;
    unsigned char word[4];
    ok = ok && Take(r, word, 4);
    r.check_boundary = true;
    std::uint32_t stored;
    std::memcpy(&stored, word, 4);
    if (!ok || stored != expected) return false;
    r.crc = kRegisterPreset;
    r.counted = 0;
    out += rest;
    n -= rest;
    if (n == 0) return true;
  }
  return Take(r, out, n);
}

template <typename T>
bool Get(Reader& r, T& value) {
  unsigned char bytes[sizeof(T)];
  if (!GetBytes(r, bytes, sizeof bytes)) return false;
  std::memcpy(&value, bytes, sizeof value);  // little-endian host
  return true;
}

// The next byte without consuming it.
bool Peek(Reader& r, std::uint8_t& byte) {
  if (r.position >= r.valid && !Refill(r)) return false;
  if (r.position >= r.valid) return false;
  byte = r.buffer[r.position];
  return true;
}

const void* Scalar(std::uint32_t v) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(v)); }

std::uint32_t FixedWidth(std::uint32_t type) {
  switch (type) {
    case 2: case 6: case 7: return 1;
    case 3: case 4: case 8: return 2;
    case 5: case 9: case 10: case 14: case 15: case 18: return 4;
    case 11: case 12: case 16: case 17: return 8;
    case 13: return 16;
    default: return 0;
  }
}

// Reads `length` bytes into a block from the installed allocator (one spare byte for a
// terminator); the caller releases it.
unsigned char* ReadBlock(Reader& r, std::uint16_t length) {
  auto* bytes = static_cast<unsigned char*>(property_internal::Allocate(std::uint32_t{length} + 1));
  if (bytes == nullptr) return nullptr;
  if (!GetBytes(r, bytes, length)) {
    property_internal::Release(bytes);
    return nullptr;
  }
  bytes[length] = 0;
  return bytes;
}

// One string (40) or byte-block (42) value: scalar or array item.
bool ReadVariable(Reader& r, Property* prop, std::uint32_t type, bool item) {
  std::uint16_t length;
  if (!Get(r, length)) return false;
  const bool empty = type == 40 ? length == kNoString : length == 0;
  if (empty) return item ? property_internal::AppendEmptyItem(prop) != 0 : true;  // value stays empty
  if (type == 40 && length == 0) {
    return item ? PROP_Arr_Insert(prop, 0xFFFFFFFFu, "", 0) != 0 : PROP_Set_Val(prop, "", 0) != 0;
  }
  unsigned char* bytes = ReadBlock(r, length);
  if (bytes == nullptr) return false;
  const std::uint32_t stored =
      item ? PROP_Arr_Insert(prop, 0xFFFFFFFFu, bytes, length) : PROP_Set_Val(prop, bytes, length);
  property_internal::Release(bytes);
  return stored != 0;
}

bool ReadFixed(Reader& r, Property* prop, std::uint32_t type, bool item) {
  const std::uint32_t width = FixedWidth(type);
  unsigned char bytes[16] = {};
  if (type == 10) {  // a truth value is one byte in the stream, four in memory
    if (!GetBytes(r, bytes, 1)) return false;
  } else if (!GetBytes(r, bytes, width)) {
    return false;
  }
  if (item) return PROP_Arr_Insert(prop, 0xFFFFFFFFu, bytes, width) != 0;
  if (width <= 4) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes, 4);
    return PROP_Set_Val(prop, Scalar(v), 0) != 0;
  }
  return PROP_Set_Val(prop, bytes, width) != 0;
}

bool ReadValue(Reader& r, Property* prop) {
  const std::uint32_t id = PROP_Get_Id(prop);
  const std::uint32_t type = PROP_Get_Type(prop);
  const bool fixed = FixedWidth(type) != 0;
  const bool variable = type == 40 || type == 42;
  if ((id & PROP_ARRAY_FLAG) == 0) {
    if (type == 1) return true;
    if (fixed) return ReadFixed(r, prop, type, false);
    if (variable) return ReadVariable(r, prop, type, false);
    return false;  // invalid types, and 16-bit strings, which the tree cannot hold
  }
  if (!fixed && !variable) return false;
  std::uint16_t count;
  std::uint16_t delta;
  if (!Get(r, count) || !Get(r, delta)) return false;
  if (delta != 0) PROP_Arr_Delta(prop, delta);
  if (count == 0) return true;
  if (PROP_Arr_Catch_Mem(prop, count) == 0) return false;
  if (type == 10) {  // packed bits, least significant first
    for (std::uint32_t i = 0; i < count; i += 8) {
      std::uint8_t bits;
      if (!Get(r, bits)) return false;
      for (std::uint32_t b = 0; b < 8 && i + b < count; ++b) {
        const std::uint32_t v = (bits >> b) & 1u;
        if (PROP_Arr_Insert(prop, 0xFFFFFFFFu, &v, 4) == 0) return false;
      }
    }
    return true;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!(fixed ? ReadFixed(r, prop, type, true) : ReadVariable(r, prop, type, true))) return false;
  }
  return true;
}

// Reads one node record under `parent` (null at the top level). On failure a parentless
// node made here is freed; nodes under a parent go with the parent's tree.
DataNode* ReadNode(Reader& r, DataNode* parent, int depth) {
  if (depth > kMaxDepth) return nullptr;
  std::uint8_t flags;
  std::uint32_t id;
  if (!Get(r, flags) || flags > 7 || !Get(r, id)) return nullptr;
  DataNode* node = DATA_Add(parent, nullptr, id & kIdMask, nullptr, 0);
  if (node == nullptr) return nullptr;
  bool ok = (flags & kHasValue) == 0 || ReadValue(r, DATA_Get_First_Prop(node, nullptr));
  while (ok) {
    std::uint32_t prop_id;
    if (!Get(r, prop_id)) {
      ok = false;
      break;
    }
    prop_id &= kIdMask;
    if (prop_id == kEndOfPropsA || prop_id == kEndOfPropsB) break;
    Property* prop = DATA_Add_Prop(node, nullptr, prop_id, nullptr, 0);
    ok = prop != nullptr && ReadValue(r, prop);
  }
  if (ok && (flags & kHasChild) != 0) ok = ReadNode(r, node, depth + 1) != nullptr;
  if (ok && (flags & kHasSiblings) != 0) {
    for (;;) {
      std::uint8_t next;
      if (!Peek(r, next)) {
        ok = false;
        break;
      }
      if (next == kEndOfSiblings) {
        ok = Get(r, next);
        break;
      }
      DataNode* sibling = ReadNode(r, parent, depth + 1);
      if (sibling == nullptr) {
        ok = false;
        break;
      }
      // Siblings of the top-level node are checked, not kept.
      if (parent == nullptr) DATA_Remove(sibling, nullptr);
    }
  }
  if (!ok) {
    if (parent == nullptr) DATA_Remove(node, nullptr);
    return nullptr;
  }
  return node;
}

}  // namespace

DataNode* DATA_Deserialize(DataReadParams* params, void* buffer, std::uint32_t capacity, std::uint32_t* used) {
  if (buffer == nullptr || capacity == 0) return nullptr;
  Reader r{};
  r.buffer = static_cast<unsigned char*>(buffer);
  r.capacity = capacity;
  r.refill = params != nullptr ? params->refill : nullptr;
  r.context = params != nullptr ? params->refill_context : nullptr;
  r.valid = r.refill != nullptr ? 0 : capacity;
  r.crc = kRegisterPreset;
  r.block = kInitialBlockSize;
  r.check_boundary = true;

  DataNode* root = nullptr;
  std::uint16_t magic = 0;
  std::uint32_t version = 0;
  std::uint32_t block = 0;
  bool ok = Get(r, magic) && magic == kMagic && Get(r, version);
  if (ok && params != nullptr) params->version = version;
  ok = ok && version == kVersion && Get(r, block) && (block == 0 || block >= 10);
  if (ok) {
    r.block = block;
    r.crc = kRegisterPreset;  // the ten header bytes still count toward the first block
    root = ReadNode(r, nullptr, 0);
    ok = root != nullptr;
  }
  if (ok && r.block != 0 && r.counted != 0 && r.crc != kRegisterPreset) {
    const std::uint32_t expected = r.crc;
    r.counted = 0;
    std::uint32_t stored = 0;
    ok = Get(r, stored) && stored == expected;
  }
  if (!ok && root != nullptr) {
    DATA_Remove(root, nullptr);
    root = nullptr;
  }
  if (used != nullptr) *used = r.total;
  return root;
}
