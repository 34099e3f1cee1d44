#pragma once

#include "media.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

// How the audio device of a fuzzing run is driven.
enum class FuzzAudio {
    idle,    // SDL's dummy driver: enough for loading sounds
    mixing,  // SDL's disk driver into a pipe that is thrown away, mixing about once a millisecond
};

// A pipe in `folder` that SDL's disk audio driver writes into, read and thrown
// away by a thread of its own: SDL 2.30 and later write only to a regular file
// or a pipe (not /dev/null), and a file would grow by megabytes a second.
class AudioDrain {
public:
    explicit AudioDrain(const std::filesystem::path& folder);
    ~AudioDrain();
    AudioDrain(const AudioDrain&) = delete;
    AudioDrain& operator=(const AudioDrain&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    void drain(int pipe) const;

    std::filesystem::path path_;
    std::atomic<bool> stopping_{false};
    std::thread reader_;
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
    std::filesystem::path folder_;
    std::unique_ptr<AudioDrain> drain_;  // for FuzzAudio::mixing only
    bool drivers_chosen_;                // before media_: SDL reads the drivers when it starts
    MediaLibraries media_;
};
