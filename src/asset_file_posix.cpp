#include "asset_file.hpp"

#include "fatal_error.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
    std::string text = std::error_code(error, std::generic_category()).message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// Empty for a regular file; otherwise what the file is instead.
std::string irregular_kind(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    if (S_ISCHR(mode)) return "is a character device, not a regular file";
    if (S_ISBLK(mode)) return "is a block device, not a regular file";
    return "is not a regular file";
}

[[noreturn]] void refuse(const std::string& what, const std::string& path,
                         const std::string& reason) {
    throw FatalError(what + " \"" + path + "\": " + reason);
}

// Why open() failed: a socket cannot be opened at all, so name what the file
// is where that is the cause.
std::string open_failure(const std::string& path, int error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !irregular_kind(status.st_mode).empty()) {
        return irregular_kind(status.st_mode);
    }
    return errno_text(error);
}

std::string more_than(std::uint64_t most_bytes) {
    return "more than the " + std::to_string(most_bytes) +
           " bytes that the game reads of such a file";
}

// The whole regular file behind `fd`, which fstat found `size` bytes long:
// it may have grown since, so reading goes on to its end, but never past one
// byte more than `most_bytes`.
std::string read_to_end(int fd, std::uint64_t size, std::uint64_t most_bytes,
                        const std::string& what, const std::string& path) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() > most_bytes) {
                refuse(what, path, "the file holds " + more_than(most_bytes));
            }
            bytes.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(most_bytes + 1, bytes.size() + 65536)));
        }
        const ssize_t count = ::read(fd, &bytes[filled], bytes.size() - filled);
        if (count == 0) {
            break;
        }
        if (count < 0 && errno != EINTR) {
            refuse(what, path, errno_text(errno));
        }
        filled += static_cast<std::size_t>(std::max<ssize_t>(count, 0));
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::string read_asset_file(const std::string& path, const std::string& what,
                            std::uint64_t most_bytes) {
    // Non-blocking, so that opening a FIFO does not wait for a writer; the
    // descriptor is only read once it is known to be a regular file.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        refuse(what, path, open_failure(path, errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        refuse(what, path, errno_text(errno));
    }
    if (const std::string kind = irregular_kind(status.st_mode); !kind.empty()) {
        refuse(what, path, kind);
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > most_bytes) {
        refuse(what, path,
               "the file is " + std::to_string(size) + " bytes, " + more_than(most_bytes));
    }
    std::string bytes = read_to_end(file.get(), size, most_bytes, what, path);
    if (bytes.empty()) {
        refuse(what, path, "the file is empty");
    }
    return bytes;
}
