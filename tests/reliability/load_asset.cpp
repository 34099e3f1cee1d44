// Loads the assets of one asset root the way the game does, in a process of
// its own, for the hostile asset test, which reads this process's peak memory
// through getrusage when it ends. Arguments: the asset root, and "game" (the
// Game's start-up assets) or "car" (a car picture at a race start). Prints
// "loaded" or "fatal: " and the fatal report, then "peak-kB: " and the peak
// resident memory of this program alone, and exits 0; anything else is a fault.
#include "asset_loading.hpp"
#include "fatal_error.hpp"
#include "media.hpp"
#include "screen.hpp"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Root reads any file whatever its permissions; without these two
// capabilities it meets them as everyone else does.
void give_up_overriding_file_permissions() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return;
    }
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[capability / 32].effective &= ~(1u << (capability % 32));
    }
    syscall(SYS_capset, &header, data);
}

std::string own_peak_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::to_string(std::strtol(line.c_str() + 6, nullptr, 10));
        }
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || chdir(argv[1]) != 0) {
        std::cerr << "usage: load_asset ASSET_ROOT game|car" << std::endl;
        return 2;
    }
    const Loader loader = std::strcmp(argv[2], "car") == 0 ? Loader::car_picture : Loader::game;
    give_up_overriding_file_permissions();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int status = 0;
    {
        MediaLibraries media;
        try {
            Screen screen;
            load_through_the_game(loader, screen);
            std::cout << "loaded" << std::endl;
        } catch (const FatalError& error) {
            std::cout << "fatal: " << error.what() << std::endl;
        } catch (const std::exception& error) {
            std::cout << "unexpected: " << error.what() << std::endl;
            status = 3;
        }
    }
    std::cout << "peak-kB: " << own_peak_kb() << std::endl;
    return status;
}
