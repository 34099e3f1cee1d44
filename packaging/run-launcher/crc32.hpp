#pragma once
// CRC-32 (the polynomial of zlib, gzip and PNG), eight bytes a step: it finds every change of
// up to 32 bits in a row, so every changed byte, at a few milliseconds for the whole file.
#include <cstddef>
#include <cstdint>

std::uint32_t crc32(const unsigned char* data, std::size_t size);
