#include "fuzz_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace {

bool choose_drivers(const AudioDrain* drain) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!drain) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    } else {
        // The dummy driver mixes in real time, a buffer every 23 ms; the disk
        // driver with a short delay mixes the music soon after it starts.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", drain->path().c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    return true;
}

std::filesystem::path make_private_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rcg-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a private folder from " + pattern);
    }
    return pattern;
}

}  // namespace

AudioDrain::AudioDrain(const std::filesystem::path& folder) : path_(folder / "audio.pipe") {
    if (mkfifo(path_.c_str(), 0600) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot make " + path_.string());
    }
    // Opened here, without waiting for a writer, so that SDL's open for
    // writing finds a reader and does not wait either.
    const int pipe = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (pipe < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + path_.string());
    }
    reader_ = std::thread([this, pipe] { drain(pipe); });
}

AudioDrain::~AudioDrain() {
    stopping_ = true;
    reader_.join();
}

void AudioDrain::drain(int pipe) const {
    char buffer[65536];
    while (!stopping_) {
        pollfd ready{pipe, POLLIN, 0};
        if (poll(&ready, 1, 20) > 0 && read(pipe, buffer, sizeof buffer) <= 0) {
            // No writer (yet, or any more): a pipe without one polls as ready.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    close(pipe);
}

FuzzSession::FuzzSession(FuzzAudio audio)
    : folder_(make_private_folder()),
      drain_(audio == FuzzAudio::mixing ? std::make_unique<AudioDrain>(folder_) : nullptr),
      drivers_chosen_(choose_drivers(drain_.get())) {}

FuzzSession::~FuzzSession() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string FuzzSession::write_input(const std::uint8_t* data, std::size_t size,
                                     const std::string& file_name) const {
    const std::string path = (folder_ / file_name).string();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}
