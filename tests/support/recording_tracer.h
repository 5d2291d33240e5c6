// A tracer for tests that keeps every line it is given with its level, or refuses every
// line when told to.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "oxa/itracer.h"
#include "support/counted.h"

namespace oxa::test {

class RecordingTracer : public Counted<ITracer> {
 public:
  // The level travels in a header in front of the buffer, so that lines written from
  // several threads keep theirs. The buffer has room for a terminating zero.
  oxa::result_t CreateMessage(TraceLevel level, char** buffer, std::uint32_t size) override {
    if (*buffer == nullptr) {
      if (refuseAll.load()) return eNotMatched;
      auto* block = static_cast<char*>(std::calloc(kHeader + size + 1, 1));
      if (!block) return eOutOfMemory;
      std::memcpy(block, &level, sizeof level);
      *buffer = block + kHeader;
      std::lock_guard<std::mutex> lock(mutex);
      levels.push_back(level);
      return sOk;
    }
    auto* grown = static_cast<char*>(std::realloc(*buffer - kHeader, kHeader + size + 1));
    if (!grown) {
      std::free(*buffer - kHeader);
      *buffer = nullptr;
      return eOutOfMemory;
    }
    grown[kHeader + size] = '\0';
    *buffer = grown + kHeader;
    return sOk;
  }
  oxa::result_t WriteMessage(char* buffer, std::int32_t length) override {
    char* block = buffer - kHeader;
    TraceLevel level;
    std::memcpy(&level, block, sizeof level);
    std::string text = length < 0 ? std::string(buffer) : std::string(buffer, static_cast<std::size_t>(length));
    std::free(block);
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(std::move(text));
    lineLevels.push_back(level);
    return sOk;
  }

  // Whether a line of exactly text was written at level.
  bool Has(TraceLevel level, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lineLevels[i] == level && lines[i] == text) return true;
    return false;
  }
  // Lines that contain text.
  int Count(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    levels.clear();
    lines.clear();
    lineLevels.clear();
  }

  std::atomic<bool> refuseAll{false};
  std::mutex mutex;
  // The level of every message created, in order.
  std::vector<TraceLevel> levels;
  // Every line written, in order, with its level at the same index.
  std::vector<std::string> lines;
  std::vector<TraceLevel> lineLevels;

 private:
  // Keeps the text aligned as a block from malloc is.
  static constexpr std::size_t kHeader = alignof(std::max_align_t);
  static_assert(sizeof(TraceLevel) <= kHeader);
};

}  // namespace oxa::test
