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
