// CRC-32 step of the data-signature checker: the reflected IEEE 802.3 table
// (generator 0x04C11DB7 processed as 0xEDB88320). The step neither presets nor inverts
// the register: callers start from 0xFFFFFFFF and compare the raw register, so a stored
// check word is the complement of the usual CRC-32 of the same bytes.
#pragma once

#include <cstdint>

// Runs `length` bytes of `data` through the register and returns it; length 0 returns
// the register unchanged.
std::uint32_t CountCRC32WithCRC(std::uint32_t length, const void* data, std::uint32_t crc);
