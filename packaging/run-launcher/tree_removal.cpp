/*
 * Lists a folder and empties it depth first, working from open descriptors rather than full paths.
 */
#include "tree_removal.hpp"

#include "unique_fd.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

std::vector<std::string> entry_names(int folder_fd) {
  std::vector<std::string> names;
  // A separate open, because closedir closes the descriptor it was given and the caller's must
  // stay open.
  const int listing_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return names;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

void remove_folder_contents(int folder_fd) {
  // The names are collected before anything is removed, so removals cannot disturb a listing in
  // progress.
  for (const std::string& name : entry_names(folder_fd)) {
    struct stat status {};
    if (::fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      const UniqueFd inner(
          ::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      // The inner folder must be emptied first, as AT_REMOVEDIR removes only empty ones.
      if (inner.valid()) remove_folder_contents(inner.get());
      ::unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(folder_fd, name.c_str(), 0);
    }
  }
}
