// Built for POSIX systems and for the browser, whose C library (Emscripten's) gives the same calls.
#include "asset_file.hpp"

#include "fatal_error.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace {

// Closes the descriptor it owns.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

std::string errno_text(int error) {
    return asset_file::lower_first(std::error_code(error, std::generic_category()).message());
}

// Nothing for a regular file; otherwise what the file is instead.
std::optional<std::string> irregular_kind(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode)) return "is a character device, not a regular file";
    if (S_ISBLK(mode)) return "is a block device, not a regular file";
    return "is not a regular file";
}

// Why open() failed: a socket cannot be opened at all, so name what the file
// is where that is the cause.
std::string open_failure(const std::string& path, int error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (auto kind = irregular_kind(status.st_mode)) {
            return *kind;
        }
    }
    return errno_text(error);
}

}  // namespace

std::string read_asset_file(const std::string& path, const std::string& what,
                            std::uint64_t most_bytes) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; the
    // descriptor is only read once it is known to be a regular file.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        fail_file(what, path, open_failure(path, errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        fail_file(what, path, errno_text(errno));
    }
    if (const auto kind = irregular_kind(status.st_mode)) {
        fail_file(what, path, *kind);
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    asset_file::check_size(size, most_bytes, what, path);
    return asset_file::read_to_end(size, most_bytes, what, path, [&](char* into, std::size_t room) {
        while (true) {
            const ssize_t count = ::read(file.get(), into, room);
            if (count >= 0) {
                return static_cast<std::size_t>(count);
            }
            if (errno != EINTR) {
                fail_file(what, path, errno_text(errno));
            }
        }
    });
}
