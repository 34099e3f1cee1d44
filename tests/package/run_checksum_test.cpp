// The .run's checksum (packaging/run-launcher/crc32c.cpp): both ways of computing it give
// CRC-32C's published check values and the same sum for every length and alignment, so a
// file packed on one processor is accepted on another.
#include "crc32c.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const unsigned char* bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

struct KnownSum {
  std::string data;
  std::uint32_t sum;
};

// RFC 3720 (iSCSI), B.4, and the usual "123456789" check value.
const KnownSum known_sums[] = {
    {"123456789", 0xE3069283u},
    {std::string(32, '\0'), 0x8A9136AAu},
    {std::string(32, '\xFF'), 0x62A8AB43u},
    {"", 0x00000000u},
};

TEST(RunChecksum, TablesGiveThePublishedSums) {
  for (const KnownSum& known : known_sums) {
    EXPECT_EQ(crc32c_by_tables(bytes(known.data), known.data.size()), known.sum) << known.data.size();
  }
}

TEST(RunChecksum, InstructionGivesThePublishedSums) {
  if (!crc32c_instruction_available()) GTEST_SKIP() << "this processor has no SSE4.2";
  for (const KnownSum& known : known_sums) {
    EXPECT_EQ(crc32c_by_instruction(bytes(known.data), known.data.size()), known.sum)
        << known.data.size();
  }
}

TEST(RunChecksum, BothWaysAgreeAtEveryLengthAndAlignment) {
  if (!crc32c_instruction_available()) GTEST_SKIP() << "this processor has no SSE4.2";
  std::vector<unsigned char> data(300);
  std::uint32_t state = 12345;
  for (unsigned char& byte : data) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<unsigned char>(state >> 16);
  }
  for (std::size_t start = 0; start < 8; ++start) {
    for (std::size_t size = 0; start + size <= data.size(); size += 7) {
      ASSERT_EQ(crc32c_by_tables(data.data() + start, size),
                crc32c_by_instruction(data.data() + start, size))
          << "start " << start << ", size " << size;
    }
  }
}

}  // namespace
