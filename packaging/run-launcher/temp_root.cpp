/*
 * Picks and vets the folder that the game is unpacked into. The constructor settles the path,
 * opens it once and makes its checks through that descriptor, so they all concern the same folder
 * even if the path is later renamed. check_room asks the file system again through that
 * descriptor, as free space changes. Both end in refuse, whose message repeats run_name as the
 * command to start again.
 */
#include "temp_root.hpp"

#include "launch_error.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char* const writable_folder = "a folder you may write to";

std::string absolute_temp_path(const std::string& run_name) {
  const char* value = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, which also keeps front() below off an empty string.
  const std::string tmpdir = (value == nullptr || *value == '\0') ? "/tmp" : value;
  if (tmpdir.front() == '/') return tmpdir;
  // Given a null buffer, getcwd allocates the result with malloc, so free must release it.
  const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) {
    throw LaunchError("cannot unpack into TMPDIR=" + tmpdir +
                      ": it is relative and the working folder is gone; start it as: "
                      "TMPDIR=<an absolute folder> " + run_name);
  }
  return std::string(cwd.get()) + "/" + tmpdir;
}

std::string megabytes(unsigned long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
  return text;
}

}  // namespace

TempRoot::TempRoot(const std::string& run_name)
    : run_name_(run_name), path_(absolute_temp_path(run_name)) {
  fd_ = UniqueFd(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_.valid()) {
    // Kept at once, before a later call can change errno.
    const int error = errno;
    if (error == ENOENT) refuse("there is no such folder", writable_folder);
    if (error == ENOTDIR) refuse("it is not a folder", writable_folder);
    refuse(system_reason(error), writable_folder);
  }
  struct statvfs file_system {};
  if (::fstatvfs(fd_.get(), &file_system) != 0) refuse(system_reason(errno), writable_folder);
  // Tested before the access check, which would also fail here and give the less exact reason.
  if (file_system.f_flag & ST_RDONLY) refuse("it is read-only", writable_folder);
  // Adding entries to a folder takes both write and search permission; AT_EACCESS tests the
  // effective user, as creating files does.
  if (::faccessat(fd_.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    refuse("you may not write to it", writable_folder);
  }
  if (file_system.f_flag & ST_NOEXEC) {
    refuse("it does not allow running programs (mounted noexec)",
           "a folder that allows running programs");
  }
}

void TempRoot::check_room(const std::vector<BundleEntry>& entries) const {
  struct statvfs file_system {};
  if (::fstatvfs(fd_.get(), &file_system) != 0) refuse(system_reason(errno), writable_folder);
  const unsigned long long block = file_system.f_frsize ? file_system.f_frsize : 4096;
  // Every file and folder rounded up to whole blocks, and the private folder itself.
  unsigned long long needed = block;
  // With 4096-byte blocks, an entry of 5000 bytes counts 8192 for its data plus 4096, so 12288; an
  // empty one counts 4096.
  for (const BundleEntry& entry : entries) needed += (entry.size + block - 1) / block * block + block;
  // f_bavail leaves out the blocks reserved for the superuser.
  const unsigned long long free_bytes = file_system.f_bavail * block;
  if (free_bytes < needed) {
    refuse("it is full (the game needs " + megabytes(needed) + ", " + megabytes(free_bytes) +
               " are free)",
           "a folder with " + megabytes(needed) + " free");
  }
  // File systems that have no fixed number of inodes report none at all.
  const unsigned long long inodes_needed = entries.size() + 2;
  if (file_system.f_files != 0 && file_system.f_favail < inodes_needed) {
    refuse("it has no room for " + std::to_string(inodes_needed) + " more files (" +
               std::to_string(file_system.f_favail) + " free inodes)",
           "a folder with room for " + std::to_string(inodes_needed) + " files");
  }
}

// Does not return, so callers carry on below a call as if the check had passed.
void TempRoot::refuse(const std::string& reason, const std::string& wanted) const {
  throw LaunchError("cannot unpack into " + path_ + ": " + reason + "; start it as: TMPDIR=<" +
                    wanted + "> " + run_name_);
}
