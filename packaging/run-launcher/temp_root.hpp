#pragma once
// The folder under which the game is unpacked: $TMPDIR, made absolute when it is relative,
// else /tmp. It is checked before anything is written there: it must exist, be a folder that
// this user may write to, on a file system that is writable and allows running programs,
// with room and free inodes for the game. Each refusal is a LaunchError that says why and how
// to start the file instead (RUN_NAME).
#include "bundle.hpp"
#include "unique_fd.hpp"

#include <string>
#include <vector>

class TempRoot {
 public:
  explicit TempRoot(const std::string& run_name);

  // Throws unless the game's ENTRIES fit (checked after old leftovers are swept away).
  void check_room(const std::vector<BundleEntry>& entries) const;

  const std::string& path() const { return path_; }
  int fd() const { return fd_.get(); }

 private:
  [[noreturn]] void refuse(const std::string& reason, const std::string& wanted) const;

  std::string run_name_;
  std::string path_;
  UniqueFd fd_;
};
