#include "standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// A descriptor of 0, 1 or 2 that is closed (a start with `2>&-`) is given
// /dev/null: otherwise the X connection would take it, the report would be
// written into the X stream, and the game would hang on the garbled
// connection after its box. Those below it are open by then, so open hands
// out that very descriptor. Where even /dev/null cannot be opened nothing
// better is at hand, and the game goes on as it would have.
void keep_standard_streams_open() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) < 0) {
            return;
        }
    }
}
