#pragma once
// The folder the game is unpacked into and plays in: made by mkdtemp under the temp root
// (an unpredictable name, "racing-car-game." and six random characters, mode 700), locked
// with flock for as long as it is in use (the lock is held by the launcher and the game it
// starts), and marked as locked. When the owner goes, so does the folder with all that is in
// it. A folder whose owner was killed outright keeps neither its lock nor its owner:
// remove_leftover_folders, at the next start, removes such folders of this user, and only
// those: a live copy's folder is locked, another user's is not this user's, and one that was
// never marked is not known to be ours.
#include "temp_root.hpp"
#include "unique_fd.hpp"

#include <string>

class PrivateFolder {
 public:
  explicit PrivateFolder(const TempRoot& root);
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder();

  const std::string& path() const { return path_; }
  // Open without close-on-exec: the game inherits it, and with it the lock.
  int fd() const { return fd_.get(); }

 private:
  void lock_and_mark();
  void remove();

  std::string path_;
  std::string name_;
  UniqueFd root_fd_;
  UniqueFd fd_;
};

void remove_leftover_folders(const TempRoot& root);
