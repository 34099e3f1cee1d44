// run-pack LAUNCHER PAYLOAD OUTPUT: joins the launcher and the payload (a ustar archive) into
// the single-file download, with the trailer that the launcher checks (bundle_format.hpp).
// Used by scripts/package; not part of the file.
#include "bundle_format.hpp"
#include "crc32c.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool read_file(const char* path, std::vector<unsigned char>& into) {
  std::ifstream file(path, std::ios::binary);
  into.insert(into.end(), std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return file.good() || file.eof();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: run-pack LAUNCHER PAYLOAD OUTPUT\n");
    return 2;
  }
  using namespace bundle_format;
  std::vector<unsigned char> bytes;
  if (!read_file(argv[1], bytes)) return std::perror(argv[1]), 1;
  const std::size_t payload_offset = bytes.size();
  if (!read_file(argv[2], bytes)) return std::perror(argv[2]), 1;
  const std::size_t payload_size = bytes.size() - payload_offset;
  const std::size_t trailer = bytes.size();
  bytes.resize(trailer + trailer_size, 0);
  std::copy(std::begin(magic), std::end(magic), bytes.begin() + std::ptrdiff_t(trailer));
  store_le(&bytes[trailer + offset_at], payload_offset, 8);
  store_le(&bytes[trailer + size_at], payload_size, 8);
  store_le(&bytes[trailer + crc_at], crc32c(bytes.data(), trailer + crc_at), 4);
  std::ofstream output(argv[3], std::ios::binary | std::ios::trunc);
  output.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  output.close();
  if (!output) return std::perror(argv[3]), 1;
  return 0;
}
