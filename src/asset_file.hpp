#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The whole of the asset file at `path`, read so that no file can hang or
// flood the game: only a regular file is read (a directory, FIFO, socket or
// device is refused, and opening never blocks), and never more than
// `most_bytes` of it, refused by its size before reading and cut at the bound
// should it grow meanwhile. Anything else throws FatalError, the message being
// `what`, the quoted path and the true reason. (asset_file_<platform>.cpp)
std::string read_asset_file(const std::string& path, const std::string& what,
                            std::uint64_t most_bytes);

// What every platform's read_asset_file shares (asset_file.cpp).
namespace asset_file {

// Refuses a file whose size, as the file system gives it, passes the bound.
void check_size(std::uint64_t size, std::uint64_t most_bytes, const std::string& what,
                const std::string& path);

// Reads a regular file that was `size` bytes long when it was opened to its
// end, never more than one byte past `most_bytes`; `read_some` reads into a
// buffer and returns the count, 0 at the end (it throws on an error). Refuses
// a file that holds more than the bound, or nothing.
std::string read_to_end(std::uint64_t size, std::uint64_t most_bytes, const std::string& what,
                        const std::string& path,
                        const std::function<std::size_t(char*, std::size_t)>& read_some);

// An error text as the reports give it: starting in lower case.
std::string lower_first(std::string text);

}  // namespace asset_file
