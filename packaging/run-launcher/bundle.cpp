/*
 * Maps the whole file read-only and checks it from the end backwards: the trailer, then the
 * checksum, then each archive header, which yields one entry. The order matters, because each step
 * relies on bounds the step before has proved. A failed check leaves through damaged(), which
 * throws. Entries point into the mapping instead of copying file contents, so their data is valid
 * only while the Bundle lives.
 */
#include "bundle.hpp"

#include "bundle_format.hpp"
#include "crc32c.hpp"
#include "launch_error.hpp"
#include "unique_fd.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using bundle_format::trailer_size;
// A ustar archive is laid out in blocks of this size: one for a header, then the data padded to
// whole blocks.
constexpr std::size_t block = 512;
// Far above the game's 8 MB and its 30-odd files: anything larger is not ours.
constexpr std::size_t max_file_size = 64u << 20;
constexpr std::size_t max_entries = 4096;

// An octal ustar number field: digits, then NUL or spaces.
bool parse_octal(const unsigned char* field, std::size_t width, std::uint64_t& value) {
  value = 0;
  std::size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  const std::size_t first_digit = i;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
    // The next shift would push set bits out of the top of the value.
    if (value > (UINT64_MAX >> 3)) return false;
    value = value << 3 | std::uint64_t(field[i] - '0');
  }
  // A blank field is refused, not read as 0.
  if (i == first_digit) return false;
  // Only padding may follow the digits: "0000755" and a NUL gives 0755, while "75x" is refused.
  for (; i < width; ++i) {
    if (field[i] != '\0' && field[i] != ' ') return false;
  }
  return true;
}

// A name that fills its field has no closing NUL, so the length is capped at the field's width.
std::string field_text(const unsigned char* field, std::size_t width) {
  const auto* begin = reinterpret_cast<const char*>(field);
  return std::string(begin, strnlen(begin, width));
}

bool is_plain_relative_path(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.size() > 255) return false;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing slash is caught: "a/" gives "a", then an empty part
  // at start 2, and is refused.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool all_zero(const unsigned char* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](unsigned char byte) { return byte == 0; });
}

}  // namespace

Bundle::Bundle(const std::string& file, const std::string& name) : name_(name) {
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) throw LaunchError("cannot read " + name_ + ": " + system_reason(errno));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    damaged("it is not a regular file");
  }
  // Without the lower bound, finding the trailer by subtraction would go before the start of the
  // mapping.
  if (status.st_size < off_t(trailer_size) || std::size_t(status.st_size) > max_file_size) {
    damaged("its size is wrong");
  }
  size_ = std::size_t(status.st_size);
  // The mapping outlives the descriptor, which closes when the constructor ends.
  void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (map == MAP_FAILED) throw LaunchError("cannot read " + name_ + ": " + system_reason(errno));
  map_ = static_cast<unsigned char*>(map);
  check_trailer_and_checksum();
}

Bundle::~Bundle() {
  if (map_ != nullptr) ::munmap(map_, size_);
}

void Bundle::damaged(const std::string& detail) const {
  throw LaunchError(name_ + " is damaged (" + detail +
                    "): it was cut short or changed; download it again");
}

void Bundle::check_trailer_and_checksum() {
  const unsigned char* trailer = map_ + size_ - trailer_size;
  using namespace bundle_format;
  if (std::memcmp(trailer, magic, sizeof magic) != 0) damaged("no end mark");
  const std::uint64_t offset = load_le(trailer + offset_at, 8);
  const std::uint64_t payload_size = load_le(trailer + size_at, 8);
  // The offset is tested first so that the subtraction after it cannot wrap. In a file of 1000
  // bytes the offset is at most 968, and an offset of 400 needs a payload of exactly 568.
  if (offset > size_ - trailer_size || payload_size != size_ - trailer_size - offset ||
      !all_zero(trailer + zero_at, crc_at - zero_at)) {
    damaged("its size is wrong");
  }
  const std::uint32_t expected = std::uint32_t(load_le(trailer + crc_at, 4));
  // The sum also covers the trailer's first 28 bytes, so a changed offset or size shows here too.
  if (crc32c(map_, size_ - trailer_size + crc_at) != expected) damaged("its checksum is wrong");
  read_archive(map_ + offset, std::size_t(payload_size));
}

void Bundle::read_archive(const unsigned char* archive, std::size_t size) {
  std::size_t at = 0;
  while (true) {
    // Here at never exceeds size, so the subtraction cannot wrap.
    if (size - at < block) damaged("its archive ends early");
    const unsigned char* header = archive + at;
    // One zero block ends the archive; what follows it is not parsed.
    if (all_zero(header, block)) break;
    std::uint64_t stored_sum = 0, mode = 0, entry_size = 0;
    if (!parse_octal(header + 148, 8, stored_sum) || !parse_octal(header + 100, 8, mode) ||
        !parse_octal(header + 124, 12, entry_size)) {
      damaged("a bad archive header");
    }
    std::uint64_t sum = 0;
    // The header's sum is defined with its own eight bytes counted as spaces.
    for (std::size_t i = 0; i < block; ++i) sum += (i >= 148 && i < 156) ? ' ' : header[i];
    // The literal is split because "\000" would be read as a single octal escape.
    if (sum != stored_sum || std::memcmp(header + 257, "ustar\0" "00", 8) != 0) {
      damaged("a bad archive header");
    }
    BundleEntry entry;
    const std::string prefix = field_text(header + 345, 155);
    // Longer paths are stored in two fields: prefix "a/b" and name "c" give "a/b/c".
    entry.path = (prefix.empty() ? "" : prefix + "/") + field_text(header, 100);
    const char type = char(header[156]);
    entry.is_folder = type == '5';
    // A folder may be stored as "assets/", whose empty last part would fail the path check below.
    if (entry.is_folder && !entry.path.empty() && entry.path.back() == '/') entry.path.pop_back();
    if (!entry.is_folder && type != '0') damaged("an archive entry that is not a file or folder");
    if (!is_plain_relative_path(entry.path)) damaged("an archive entry with a bad name");
    // Refuses write permission for group and others, and setuid: 0775 leaves 0020 over.
    if ((mode & ~std::uint64_t{0755}) != 0) damaged("an archive entry with a bad mode");
    entry.mode = unsigned(mode);
    at += block;
    // A folder has no data blocks to step over, whatever its size field says.
    if (entry.is_folder) entry_size = 0;
    // Tested before the rounding below, so that the addition there cannot overflow.
    if (entry_size > size - at) damaged("its archive ends early");
    entry.data = archive + at;
    entry.size = std::size_t(entry_size);
    // Rounds up to whole blocks: 513 bytes take 1024, and 0 takes none.
    at += (entry.size + block - 1) / block * block;
    // The data may fit while its padding does not.
    if (at > size) damaged("its archive ends early");
    entries_.push_back(entry);
    if (entries_.size() > max_entries) damaged("too many archive entries");
  }
  if (entries_.empty()) damaged("an empty archive");
}
