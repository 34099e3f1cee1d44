/*
 * Computes one checksum in two ways, by lookup tables or by the processor's own instruction, and
 * picks between them at each call. Both inner functions take and return the raw running value;
 * their public wrappers start it at all ones and invert the result, so the two ways agree and
 * empty input gives 0.
 */
#include "crc32c.hpp"

#include <nmmintrin.h>

#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t polynomial = 0x82F63B78u;  // reflected
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

Tables make_tables() {
  Tables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ polynomial : crc >> 1;
    tables[0][byte] = crc;
  }
  // Entry b of table k is the effect of byte b followed by k zero bytes, which lets eight lookups
  // be combined with XOR.
  for (std::size_t table = 1; table < tables.size(); ++table) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const std::uint32_t previous = tables[table - 1][byte];
      tables[table][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

std::uint32_t load_le32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

std::uint32_t crc32c_tables(std::uint32_t crc, const unsigned char* data, std::size_t size) {
  static const Tables t = make_tables();
  for (; size >= 8; data += 8, size -= 8) {
    // The running value is folded into the first four bytes only; the other four are looked up as
    // they are.
    const std::uint32_t low = load_le32(data) ^ crc;
    const std::uint32_t high = load_le32(data + 4);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
  }
  for (; size > 0; ++data, --size) crc = (crc >> 8) ^ t[0][(crc ^ *data) & 0xFF];
  return crc;
}

// The attribute enables SSE4.2 for this function alone, so the rest still runs on processors
// without it. Running it on such a processor would be an illegal instruction.
__attribute__((target("sse4.2"))) std::uint32_t crc32c_instruction(std::uint32_t crc,
                                                                   const unsigned char* data,
                                                                   std::size_t size) {
  // The 64-bit form keeps the sum in the low 32 bits, so narrowing it afterwards loses nothing.
  std::uint64_t wide = crc;
  for (; size >= 8; data += 8, size -= 8) {
    std::uint64_t word;
    // Copied because data need not be aligned for a 64-bit read.
    std::memcpy(&word, data, sizeof word);
    wide = _mm_crc32_u64(wide, word);
  }
  crc = std::uint32_t(wide);
  for (; size > 0; ++data, --size) crc = _mm_crc32_u8(crc, *data);
  return crc;
}

}  // namespace

std::uint32_t crc32c_by_tables(const unsigned char* data, std::size_t size) {
  return crc32c_tables(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu;
}

std::uint32_t crc32c_by_instruction(const unsigned char* data, std::size_t size) {
  return crc32c_instruction(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu;
}

bool crc32c_instruction_available() { return __builtin_cpu_supports("sse4.2"); }

std::uint32_t crc32c(const unsigned char* data, std::size_t size) {
  return crc32c_instruction_available() ? crc32c_by_instruction(data, size)
                                        : crc32c_by_tables(data, size);
}
