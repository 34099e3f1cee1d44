/*
 * Makes, locks, marks and removes the game's private folder, and clears folders left by earlier
 * runs. The lock tells a live folder from an abandoned one, and the mark tells an abandoned one
 * from one just made. The mark is therefore written only after the lock is held, and looked for
 * only after the lock is won.
 */
#include "private_folder.hpp"

#include "launch_error.hpp"
#include "tree_removal.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

const std::string name_prefix = "racing-car-game.";
constexpr std::size_t random_part = 6;
// Made inside the folder once its lock is held: a folder without it may be one that a
// starting copy has just made and not yet locked.
const char* const lock_mark = ".locked-by-its-launcher";

bool is_folder_name(const std::string& name) {
  // The length counts too: 16 characters of prefix and 6 random ones make 22.
  return name.size() == name_prefix.size() + random_part && name.compare(0, name_prefix.size(), name_prefix) == 0;
}

std::vector<std::string> folder_names(int root_fd) {
  std::vector<std::string> names;
  for (std::string& name : entry_names(root_fd)) {
    if (is_folder_name(name)) names.push_back(std::move(name));
  }
  return names;
}

// The name must still lead to the folder that was opened, and owner and mode must fit, before the
// lock is tried. LOCK_NB makes a live copy's folder fail at once instead of waiting. A lock won
// here stays with folder_fd, so it covers the caller's removal.
bool is_ours_and_abandoned(int root_fd, const std::string& name, int folder_fd) {
  struct stat by_name {}, opened {}, mark {};
  return ::fstatat(root_fd, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(folder_fd, &opened) == 0 && by_name.st_ino == opened.st_ino &&
         by_name.st_dev == opened.st_dev && opened.st_uid == ::geteuid() &&
         (opened.st_mode & 07777) == 0700 && ::flock(folder_fd, LOCK_EX | LOCK_NB) == 0 &&
         ::fstatat(folder_fd, lock_mark, &mark, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(mark.st_mode);
}

}  // namespace

PrivateFolder::PrivateFolder(const TempRoot& root)
    : path_(root.path() + "/" + name_prefix + std::string(random_part, 'X')),
      root_fd_(::fcntl(root.fd(), F_DUPFD_CLOEXEC, 0)) {
  // Overwrites the X's in path_ with the name it chose.
  if (::mkdtemp(path_.data()) == nullptr) {
    // Saved first, since later calls may change errno.
    const int error = errno;
    path_.clear();
    throw LaunchError("cannot make a folder in " + root.path() + ": " + system_reason(error));
  }
  name_ = path_.substr(root.path().size() + 1);
  // The destructor does not run for an object whose constructor throws, so the new folder is
  // removed here.
  try {
    lock_and_mark();
  } catch (...) {
    remove();
    throw;
  }
}

PrivateFolder::~PrivateFolder() { remove(); }

void PrivateFolder::lock_and_mark() {
  fd_ = UniqueFd(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
  if (!fd_.valid() || ::flock(fd_.get(), LOCK_EX) != 0) {
    throw LaunchError("cannot lock " + path_ + ": " + system_reason(errno));
  }
  const UniqueFd mark(::openat(fd_.get(), lock_mark, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!mark.valid()) throw LaunchError("cannot write in " + path_ + ": " + system_reason(errno));
}

void PrivateFolder::remove() {
  // Contents must go first, since AT_REMOVEDIR removes only an empty folder.
  if (fd_.valid()) remove_folder_contents(fd_.get());
  ::unlinkat(root_fd_.get(), name_.c_str(), AT_REMOVEDIR);
}

void remove_leftover_folders(const TempRoot& root) {
  // The names are collected before anything is removed, so removal does not disturb the listing.
  for (const std::string& name : folder_names(root.fd())) {
    const UniqueFd folder(
        ::openat(root.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A link with a fitting name fails to open because of O_NOFOLLOW and is passed over.
    if (!folder.valid() || !is_ours_and_abandoned(root.fd(), name, folder.get())) continue;
    remove_folder_contents(folder.get());
    ::unlinkat(root.fd(), name.c_str(), AT_REMOVEDIR);
  }
}
