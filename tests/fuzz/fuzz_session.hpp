#pragma once

#include "media.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// How the audio device of a fuzzing run is driven.
enum class FuzzAudio {
    idle,    // SDL's dummy driver: enough for loading sounds
    mixing,  // SDL's disk driver into /dev/null, mixing about once a millisecond
};

// What one fuzz target holds for its whole run: the media libraries, started
// once as the game starts them, and a private folder that each input is
// written to, so that the game's loaders open it by path as they open an asset.
class FuzzSession {
public:
    explicit FuzzSession(FuzzAudio audio);
    ~FuzzSession();
    FuzzSession(const FuzzSession&) = delete;
    FuzzSession& operator=(const FuzzSession&) = delete;

    // Writes the input to `file_name` in the private folder; returns its path.
    std::string write_input(const std::uint8_t* data, std::size_t size,
                            const std::string& file_name) const;

private:
    bool drivers_chosen_;  // before media_: SDL reads the drivers when it starts
    MediaLibraries media_;
    std::filesystem::path folder_;
};
