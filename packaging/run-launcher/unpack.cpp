#include "unpack.hpp"

#include "launch_error.hpp"
#include "unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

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

// The files to write, in two groups of about the same size, one for each of two threads:
// writing 8 MB takes a few milliseconds of copying, which two processors halve.
std::array<std::vector<std::size_t>, 2> split_files(const std::vector<BundleEntry>& entries) {
  std::vector<std::size_t> files;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].is_folder) files.push_back(i);
  }
  std::stable_sort(files.begin(), files.end(),
                   [&](std::size_t a, std::size_t b) { return entries[a].size > entries[b].size; });
  std::array<std::vector<std::size_t>, 2> groups;
  std::array<std::size_t, 2> bytes{0, 0};
  for (const std::size_t file : files) {
    const std::size_t smaller = bytes[0] <= bytes[1] ? 0 : 1;
    groups[smaller].push_back(file);
    bytes[smaller] += entries[file].size;
  }
  return groups;
}

// Writes the files of GROUP until one fails; marks each one written in MADE.
struct Failure {
  int error = 0;
  std::size_t entry = 0;
};
Failure write_group(int folder_fd, const std::vector<BundleEntry>& entries,
                    const std::vector<std::size_t>& group, std::vector<char>& made) {
  for (const std::size_t file : group) {
    const int error = write_file(folder_fd, entries[file]);
    if (error != 0) return Failure{error, file};
    made[file] = 1;
  }
  return Failure{};
}

void remove_made(int folder_fd, const std::vector<BundleEntry>& entries, const std::vector<char>& made) {
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (made[i] && !entries[i].is_folder) ::unlinkat(folder_fd, entries[i].path.c_str(), 0);
  }
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (made[i] && entries[i].is_folder) ::unlinkat(folder_fd, entries[i].path.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

void unpack(const std::vector<BundleEntry>& entries, int folder_fd, const std::string& folder_name) {
  std::vector<char> made(entries.size(), 0);
  Failure failure;
  // Folders first, in the archive's order, which names each folder before what is in it.
  for (std::size_t i = 0; i < entries.size() && failure.error == 0; ++i) {
    if (!entries[i].is_folder) continue;
    const int error = make_folder(folder_fd, entries[i]);
    if (error != 0) failure = Failure{error, i};
    made[i] = error == 0;
  }
  if (failure.error == 0) {
    const auto groups = split_files(entries);
    Failure other;
    std::thread helper;
    try {
      helper = std::thread([&] { other = write_group(folder_fd, entries, groups[1], made); });
    } catch (const std::system_error&) {
      other = write_group(folder_fd, entries, groups[1], made);  // no thread to be had
    }
    failure = write_group(folder_fd, entries, groups[0], made);
    if (helper.joinable()) helper.join();
    if (failure.error == 0) failure = other;
  }
  if (failure.error != 0) {
    remove_made(folder_fd, entries, made);
    throw LaunchError("cannot unpack the game into " + folder_name + ": " +
                      entries[failure.entry].path + ": " + system_reason(failure.error));
  }
}
