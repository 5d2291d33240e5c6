// Serialised property trees come from registry images: outside bytes. The reader must
// either build a tree or refuse, the same way whether it reads one buffer or is fed
// through a refill function a few bytes at a time, and give back every block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CommonFiles/Property/data_read.h"
#include "CommonFiles/Property/property.h"

namespace {

long live_blocks = 0;

void* Alloc(std::uint32_t size) {
  ++live_blocks;
  return std::malloc(size == 0 ? 1 : size);
}

void Free(void* block) {
  if (block == nullptr) return;
  --live_blocks;
  std::free(block);
}

struct Feed {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
  std::uint32_t step;
};

int FeedRead(void* buffer, std::uint32_t capacity, std::uint32_t* got, void* context) {
  auto* feed = static_cast<Feed*>(context);
  std::size_t n = feed->size - feed->at;
  if (n > capacity) n = capacity;
  if (n > feed->step) n = feed->step;
  if (n != 0) std::memcpy(buffer, feed->data + feed->at, n);
  feed->at += n;
  *got = static_cast<std::uint32_t>(n);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = DATA_Init_Library(Alloc, Free) == 1;
  if (!installed) std::abort();
  if (size == 0 || size > 1 << 20) return 0;

  // Whole buffer (a copy, so that the input's exact end is where reading stops).
  auto* copy = static_cast<std::uint8_t*>(std::malloc(size));
  std::memcpy(copy, data, size);
  DataReadParams whole{};
  std::uint32_t used_whole = 0;
  DataNode* a = DATA_Deserialize(&whole, copy, static_cast<std::uint32_t>(size), &used_whole);
  std::free(copy);
  if (used_whole > size) std::abort();

  // Through a refill function.
  Feed feed{data, size, 0, 1u + data[0] % 7};
  DataReadParams fed{};
  fed.refill = FeedRead;
  fed.refill_context = &feed;
  std::uint8_t area[13];
  std::uint32_t used_fed = 0;
  DataNode* b = DATA_Deserialize(&fed, area, sizeof area, &used_fed);
  if ((a == nullptr) != (b == nullptr)) std::abort();
  if (a != nullptr && used_whole != used_fed) std::abort();

  DATA_Remove(a, nullptr);
  DATA_Remove(b, nullptr);
  if (live_blocks != 0) std::abort();
  return 0;
}
