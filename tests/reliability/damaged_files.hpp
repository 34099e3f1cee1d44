#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The kinds of file the game reads.
enum class FileKind { png, wav, font };

// One damaged copy of an asset and what loading it must do.
struct DamagedFile {
    std::string name;  // what was done to the file, for the report
    std::string bytes;
    bool must_fail;  // false where the damage may leave a file that still decodes
};

// Valid files of each kind, handed in as the "wrong kind" of content for another.
struct Donors {
    std::string png;
    std::string wav;
    std::string font;
};

// The damaged variants of `original`, a valid file of `kind`: empty, truncated
// at many points, random bytes with and without the file's own header, bytes
// overwritten in place, a valid file of another kind, and headers declaring
// huge or invalid sizes. The same seed gives the same variants.
std::vector<DamagedFile> damaged_variants(const std::string& original, FileKind kind,
                                          const Donors& donors, std::uint32_t seed);

// Reads a whole file; throws std::runtime_error when it cannot.
std::string read_file(const std::string& path);

// ---- hostile files: what a careless or hostile asset folder holds

// Which loader reads a slot, for what it must say about a hostile file.
enum class Reader { picture, sound, music, font };

// How a hostile file is laid down in place of an asset.
enum class Shape {
    bytes,       // a regular file holding `bytes`
    directory,   // an empty directory
    fifo,        // a named pipe nobody writes to
    socket,      // a Unix socket's file
    symlink,     // a symbolic link to `bytes` (a device, a missing file, itself)
    sparse,      // a regular file of `size` bytes, `bytes` at its start and holes after
    unreadable,  // a regular file holding `bytes` that its reader may not read
};

struct HostileFile {
    std::string name;  // what it is, for the report
    Shape shape;
    std::string bytes;
    std::uint64_t size = 0;  // for sparse
    // What the fatal report must say, or empty where the file must load and play.
    std::string reason;
};

// The hostile files for an asset slot read by `reader`, whose real contents
// are `original`: decompression bombs by their declared size and PNG files
// that pass 2 GiB decoded (valid pictures of zeros), other formats under the
// asset's name, endless devices, sparse files of gigabytes, FIFOs,
// directories, sockets, unreadable files and broken links. The same seed
// gives the same files.
std::vector<HostileFile> hostile_variants(Reader reader, const std::string& original,
                                          std::uint32_t seed);

// Puts `file` at `path` in place of whatever is there.
void lay_down(const HostileFile& file, const std::string& path);

// A valid PNG of `width` by `height` pixels, every byte of its decoded rows
// zero (black, or transparent, or the palette's first colour): a few
// megabytes on disk for gigabytes decoded.
std::string png_of_zeros(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type);
