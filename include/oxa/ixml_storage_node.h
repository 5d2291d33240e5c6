// Where an XML storage node and its attributes stood in the parsed text.
#pragma once

#include <cstdint>

#include "oxa/rtl/iobject.h"

namespace oxa {

class IXmlStorageNode : public IObject {
 public:
  OXA_INTERFACE_ID(0x840a08eau);

  // 1-based line and column where the node's element began; 0 and 0 for an element made
  // after parsing.
  virtual result_t GetNodePosition(std::uint32_t* line, std::uint32_t* column) = 0;
  // The same for the attribute valueName (compared as stored, without name mapping);
  // 0x8000004c when the node has no attribute of that name.
  virtual result_t GetValuePosition(const char* valueName, std::uint32_t* line, std::uint32_t* column) = 0;

 protected:
  ~IXmlStorageNode() = default;
};

}  // namespace oxa
