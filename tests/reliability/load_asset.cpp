// Loads the assets of one asset root the way the game does, for the hostile
// asset test. Arguments: the asset root, and "game" (the Game's start-up
// assets) or "car" (a car picture at a race start). The load runs in a child
// forked at once, so that the peak memory getrusage gives for it is its own
// and not that of a larger process it was copied from. Prints the child's
// "loader-pid: ", its "loaded" or "fatal: " and the fatal report, then its
// "status: " (or "signal: ") and its "peak-kB: ", and exits 0.
#include "asset_loading.hpp"
#include "fatal_error.hpp"
#include "media.hpp"
#include "screen.hpp"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

int load(const char* root, Loader loader) {
    if (chdir(root) != 0) {
        std::cout << "unexpected: cannot change to " << root << std::endl;
        return 3;
    }
    give_up_overriding_file_permissions();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    MediaLibraries media;
    try {
        Screen screen;
        load_through_the_game(loader, screen);
        std::cout << "loaded" << std::endl;
    } catch (const FatalError& error) {
        std::cout << "fatal: " << error.what() << std::endl;
    } catch (const std::exception& error) {
        std::cout << "unexpected: " << error.what() << std::endl;
        return 3;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: load_asset ASSET_ROOT game|car" << std::endl;
        return 2;
    }
    const Loader loader = std::strcmp(argv[2], "car") == 0 ? Loader::car_picture : Loader::game;
    std::cout << std::flush;
    const pid_t child = fork();
    if (child < 0) {
        return 2;
    }
    if (child == 0) {
        return load(argv[1], loader);
    }
    std::cout << "loader-pid: " << child << std::endl;
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        std::cout << "signal: " << WTERMSIG(status) << std::endl;
    } else {
        std::cout << "status: " << WEXITSTATUS(status) << std::endl;
    }
    std::cout << "peak-kB: " << usage.ru_maxrss << std::endl;
    return 0;
}
