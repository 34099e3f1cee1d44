#pragma once
// The layout of the .run, written by run-pack and read by the launcher:
//   the launcher | the payload (a ustar archive) | the trailer (32 bytes)
// The trailer: "RCG-RUN\n", the payload's offset and size (64-bit little-endian), four zero
// bytes, and the CRC-32C of every byte of the file before it.
#include <cstddef>
#include <cstdint>

namespace bundle_format {

constexpr char magic[8] = {'R', 'C', 'G', '-', 'R', 'U', 'N', '\n'};
constexpr std::size_t trailer_size = 32;
constexpr std::size_t offset_at = 8;
constexpr std::size_t size_at = 16;
constexpr std::size_t zero_at = 24;
constexpr std::size_t crc_at = 28;

inline std::uint64_t load_le(const unsigned char* bytes, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i > 0; --i) value = value << 8 | bytes[i - 1];
  return value;
}

inline void store_le(unsigned char* bytes, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i, value >>= 8) bytes[i] = static_cast<unsigned char>(value);
}

}  // namespace bundle_format
