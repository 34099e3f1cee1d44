#include "fuzz_session.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace {

bool choose_drivers(FuzzAudio audio) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (audio == FuzzAudio::idle) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    } else {
        // The dummy driver mixes in real time, a buffer every 23 ms; the disk
        // driver with a short delay mixes the music soon after it starts.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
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

FuzzSession::FuzzSession(FuzzAudio audio)
    : drivers_chosen_(choose_drivers(audio)), folder_(make_private_folder()) {}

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
