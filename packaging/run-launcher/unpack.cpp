#include "unpack.hpp"

#include "launch_error.hpp"
#include "unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

// Each returns 0 or the errno of the failure, having removed what it made.
int write_file(int folder_fd, const BundleEntry& entry) {
  const UniqueFd file(::openat(folder_fd, entry.path.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return errno;
  std::size_t done = 0;
  int error = 0;
  while (done < entry.size && error == 0) {
    const ssize_t written = ::write(file.get(), entry.data + done, entry.size - done);
    if (written > 0) {
      done += std::size_t(written);
    } else if (written == 0 || errno != EINTR) {
      error = written == 0 ? ENOSPC : errno;
    }
  }
  // The mode as given, whatever the umask.
  if (error == 0 && ::fchmod(file.get(), entry.mode) != 0) error = errno;
  if (error != 0) ::unlinkat(folder_fd, entry.path.c_str(), 0);
  return error;
}

int make_folder(int folder_fd, const BundleEntry& entry) {
  if (::mkdirat(folder_fd, entry.path.c_str(), 0700) != 0) return errno;
  if (::fchmodat(folder_fd, entry.path.c_str(), entry.mode, 0) == 0) return 0;
  const int error = errno;
  ::unlinkat(folder_fd, entry.path.c_str(), AT_REMOVEDIR);
  return error;
}

void remove_made(int folder_fd, const std::vector<BundleEntry>& entries, std::size_t count) {
  while (count > 0) {
    const BundleEntry& entry = entries[--count];
    ::unlinkat(folder_fd, entry.path.c_str(), entry.is_folder ? AT_REMOVEDIR : 0);
  }
}

}  // namespace

void unpack(const std::vector<BundleEntry>& entries, int folder_fd, const std::string& folder_name) {
  for (std::size_t made = 0; made < entries.size(); ++made) {
    const BundleEntry& entry = entries[made];
    const int error = entry.is_folder ? make_folder(folder_fd, entry) : write_file(folder_fd, entry);
    if (error != 0) {
      remove_made(folder_fd, entries, made);
      throw LaunchError("cannot unpack the game into " + folder_name + ": " + entry.path + ": " +
                        system_reason(error));
    }
  }
}
