// Reader of serialised property trees: magic 0xADAD, version 1, a CRC block size B,
// then the top-level node record; when B is not 0 a check word (the raw CRC-32 register,
// see crc.h) follows every B counted bytes and ends the stream. All integers are
// little-endian. Every byte read is outside input: any fault ends the read with null.
#pragma once

#include <cstdint>

#include "CommonFiles/Property/property.h"

struct DataReadParams {
  std::uint32_t version;      // receives the stream's version word
  std::uint32_t reserved[3];  // left alone by the reader; callers zero them
  DATA_ReadProc refill;       // null: the caller's buffer holds the whole stream
  void* refill_context;       // passed back to `refill`
};

// Reads one tree. `buffer` and `capacity` are required: without a refill function they
// are the whole stream, with one they are the area it fills again and again. `used`
// (optional) receives the stream bytes consumed, also when the read fails. Returns the
// top-level node (siblings of it in the stream are read, checked and freed), or null.
DataNode* DATA_Deserialize(DataReadParams* params, void* buffer, std::uint32_t capacity,
                           std::uint32_t* used);
