#pragma once

#include "fatal_error.hpp"

#include <SDL_rwops.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Every asset goes the same way: its file read within a bound on its size,
// its bytes checked before any decoder sees them, then decoded from memory.
// What differs from one kind of asset to another is held here.
struct AssetKind {
    std::string failure;       // how its report opens: "cannot load the picture"
    std::uint64_t most_bytes;  // no file of the kind that the game reads comes near it
    // Why bytes of the kind are refused, or nothing when a decoder may have
    // them; none for a kind whose decoder needs no such check.
    std::function<std::optional<std::string>(const std::string& bytes)> refusal;
};

// The file at `path`, read (read_asset_file) and checked; a refusal throws
// the fatal report with its reason.
std::string read_checked_asset(const std::string& path, const AssetKind& kind);

// What `decode` makes of `bytes`, read through a memory stream that `decode`
// takes over, also when it fails (SDL's loaders told to free their source).
// Where the decoder goes on reading the stream after it returns, the bytes
// must outlive what it made. When it makes nothing, throws the fatal report
// with SDL's own error text.
template <typename Decode>
auto decode_asset(const std::string& bytes, const AssetKind& kind, const std::string& path,
                  Decode decode) {
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    auto* made = memory ? decode(memory) : nullptr;
    if (!made) {
        fail_file(kind.failure, path);
    }
    return made;
}
