#pragma once
// CRC-32C (Castagnoli's polynomial, as in iSCSI and ext4): it finds every change of up to 32
// bits in a row, so every changed byte. With the processor's CRC32 instruction (SSE4.2, in
// every x86-64 processor since 2008) the whole file takes about a millisecond; without it,
// tables eight bytes a step give the same sum, a few times slower.
#include <cstddef>
#include <cstdint>

std::uint32_t crc32c(const unsigned char* data, std::size_t size);

// The two ways, each on its own (the instruction's only where the processor has it).
std::uint32_t crc32c_by_tables(const unsigned char* data, std::size_t size);
std::uint32_t crc32c_by_instruction(const unsigned char* data, std::size_t size);
bool crc32c_instruction_available();
