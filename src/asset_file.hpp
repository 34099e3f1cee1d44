#pragma once

#include <cstdint>
#include <string>

// The whole of the asset file at `path`, read so that no file can hang or
// flood the game: only a regular file is read (a directory, FIFO, socket or
// device is refused, and opening never blocks), and never more than
// `most_bytes` of it, refused by its size before reading and cut at the bound
// should it grow meanwhile. Anything else throws FatalError, the message being
// `what`, the quoted path and the true reason.
std::string read_asset_file(const std::string& path, const std::string& what,
                            std::uint64_t most_bytes);
